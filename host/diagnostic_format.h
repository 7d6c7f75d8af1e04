// Template diagnostics in the format compilers use, so that editors and build
// logs can jump to the place of each problem.
#pragma once

#include <string>
#include <vector>

#include "frontend/error_manager.h"

namespace OrvekHost {

// "FILE:LINE:COLUMN: error: MESSAGE\n", or "FILE: error: MESSAGE\n" for a
// diagnostic without a position.
std::string formatGccDiagnostic(const std::string& fileName,
                                const CCodeGenerator::Diagnostic& diagnostic);

// Every diagnostic in order, one line each; empty for no diagnostics.
std::string formatGccDiagnostics(const std::string& fileName,
                                 const std::vector<CCodeGenerator::Diagnostic>& diagnostics);

}  // namespace OrvekHost
