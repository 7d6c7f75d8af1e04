#include "host/check/diagnostic_format.h"

#include <sstream>

namespace OrvekHost {

using CCodeGenerator::DiagnosticRecord;

std::string formatGccRecord(const DiagnosticRecord& record) {
  std::ostringstream text;
  text << record.file;
  if (record.hasPosition)
    text << ':' << record.line << ':' << record.column;
  text << ": " << CCodeGenerator::severityName(record.severity) << ": " << record.message << '\n';
  return text.str();
}

std::string formatGccDiagnostic(const std::string& fileName,
                                const CCodeGenerator::Diagnostic& diagnostic) {
  return formatGccRecord(
      CCodeGenerator::diagnosticRecord(fileName, diagnostic, CCodeGenerator::Severity::kError));
}

std::string formatGccDiagnostics(const std::string& fileName,
                                 const std::vector<CCodeGenerator::Diagnostic>& diagnostics) {
  std::string text;
  for (const CCodeGenerator::Diagnostic& diagnostic : diagnostics) {
    text += formatGccDiagnostic(fileName, diagnostic);
  }
  return text;
}

std::string formatGccCheckReport(const std::string& fileName,
                                 const CCodeGenerator::TemplateCheckResult& result) {
  std::string text;
  for (const DiagnosticRecord& record : CCodeGenerator::checkRecords(fileName, result)) {
    text += formatGccRecord(record);
  }
  return text;
}

}  // namespace OrvekHost
