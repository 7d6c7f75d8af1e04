// Template diagnostics in the format compilers use, so that editors and build
// logs can jump to the place of each problem.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "frontend/error_manager.h"
#include "frontend/template_check.h"

namespace OrvekHost {

// "FILE:LINE:COLUMN: SEVERITY: MESSAGE\n", or "FILE: SEVERITY: MESSAGE\n" for
// a record without a position.  A record at a JSON path of a task file:
// "orvek-codegen: error: task.json: PATH: MESSAGE\n" for an error, which
// names the program as its other errors do, and "task.json:PATH: warning:
// MESSAGE\n" for a warning.
std::string formatGccRecord(const CCodeGenerator::DiagnosticRecord& record);

// Each record of `records` in turn, formatted so, and flushed.
void writeRecords(const CCodeGenerator::DiagnosticCollector& records, std::ostream& out);

// The line of one error of `fileName`.
std::string formatGccDiagnostic(const std::string& fileName,
                                const CCodeGenerator::Diagnostic& diagnostic);

// Every error in order, one line each; empty for no diagnostics.
std::string formatGccDiagnostics(const std::string& fileName,
                                 const std::vector<CCodeGenerator::Diagnostic>& diagnostics);

// What `check --format=gcc` prints: the line of each of the check's records
// (CCodeGenerator::checkRecords).  Empty for a template without errors or
// warnings.
std::string formatGccCheckReport(const std::string& fileName,
                                 const CCodeGenerator::TemplateCheckResult& result);

}  // namespace OrvekHost
