#include "host/diagnostic_format.h"

namespace OrvekHost {
namespace {

std::string gccLine(const std::string& fileName, bool hasPosition, int32_t line, int32_t column,
                    const char* severity, const std::string& message) {
  std::string text = fileName;
  if (hasPosition) {
    // Appended piece by piece: GCC 12 warns (-Wrestrict) about a false
    // overlap in "text" + std::to_string(...).
    text += ':';
    text += std::to_string(line);
    text += ':';
    text += std::to_string(column);
  }
  text += std::string(": ") + severity + ": " + message + "\n";
  return text;
}

}  // namespace

std::string formatGccDiagnostic(const std::string& fileName,
                                const CCodeGenerator::Diagnostic& diagnostic) {
  return gccLine(fileName, diagnostic.hasPosition, diagnostic.line, diagnostic.column, "error",
                 diagnostic.message);
}

std::string formatGccDiagnostics(const std::string& fileName,
                                 const std::vector<CCodeGenerator::Diagnostic>& diagnostics) {
  std::string text;
  for (const CCodeGenerator::Diagnostic& diagnostic : diagnostics) {
    text += formatGccDiagnostic(fileName, diagnostic);
  }
  return text;
}

std::string formatGccWarning(const std::string& fileName,
                             const CCodeGenerator::TemplateWarning& warning) {
  return gccLine(fileName, warning.hasPosition, warning.line, warning.column, "warning",
                 warning.message);
}

std::string errorLimitNote(const CCodeGenerator::TemplateCheckResult& result) {
  return "stopped after " + std::to_string(result.diagnostics.size()) +
         " errors, more than the limit of " +
         std::to_string(CCodeGenerator::CCodeGenErrorManager::kErrorLimit) +
         "; fix these and check again";
}

std::string formatGccCheckReport(const std::string& fileName,
                                 const CCodeGenerator::TemplateCheckResult& result) {
  std::string text = formatGccDiagnostics(fileName, result.diagnostics);
  if (result.stoppedAtErrorLimit) {
    text += gccLine(fileName, false, 0, 0, "note", errorLimitNote(result));
  }
  for (const CCodeGenerator::TemplateWarning& warning : result.warnings) {
    text += formatGccWarning(fileName, warning);
  }
  return text;
}

}  // namespace OrvekHost
