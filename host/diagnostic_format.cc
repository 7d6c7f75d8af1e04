#include "host/diagnostic_format.h"

namespace OrvekHost {

std::string formatGccDiagnostic(const std::string& fileName,
                                const CCodeGenerator::Diagnostic& diagnostic) {
  std::string line = fileName;
  if (diagnostic.hasPosition) {
    line += ":" + std::to_string(diagnostic.line) + ":" + std::to_string(diagnostic.column);
  }
  line += ": error: " + diagnostic.message + "\n";
  return line;
}

std::string formatGccDiagnostics(const std::string& fileName,
                                 const std::vector<CCodeGenerator::Diagnostic>& diagnostics) {
  std::string text;
  for (const CCodeGenerator::Diagnostic& diagnostic : diagnostics) {
    text += formatGccDiagnostic(fileName, diagnostic);
  }
  return text;
}

}  // namespace OrvekHost
