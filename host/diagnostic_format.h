// Template diagnostics in the format compilers use, so that editors and build
// logs can jump to the place of each problem.
#pragma once

#include <string>
#include <vector>

#include "frontend/error_manager.h"
#include "frontend/template_check.h"
#include "frontend/template_lint.h"

namespace OrvekHost {

// "FILE:LINE:COLUMN: error: MESSAGE\n", or "FILE: error: MESSAGE\n" for a
// diagnostic without a position.
std::string formatGccDiagnostic(const std::string& fileName,
                                const CCodeGenerator::Diagnostic& diagnostic);

// Every diagnostic in order, one line each; empty for no diagnostics.
std::string formatGccDiagnostics(const std::string& fileName,
                                 const std::vector<CCodeGenerator::Diagnostic>& diagnostics);

// "FILE:LINE:COLUMN: warning: MESSAGE\n", or "FILE: warning: MESSAGE\n" for a
// warning without a position.
std::string formatGccWarning(const std::string& fileName,
                             const CCodeGenerator::TemplateWarning& warning);

// "stopped after N errors, more than the limit of 10; fix these and check
// again": the note that ends the report of a parse that stopped at the error
// limit.
std::string errorLimitNote(const CCodeGenerator::TemplateCheckResult& result);

// What `check --format=gcc` prints: every error and, when the parse stopped
// at the error limit, a last note that says so; or, for a template that
// parsed, every warning.  Empty for a template without either.
std::string formatGccCheckReport(const std::string& fileName,
                                 const CCodeGenerator::TemplateCheckResult& result);

}  // namespace OrvekHost
