#include "host/check/diagnostic_format.h"

#include <sstream>

#include "host/task/json_place.h"

namespace OrvekHost {

using CCodeGenerator::DiagnosticRecord;

std::string formatGccRecord(const DiagnosticRecord& record) {
  if (!record.jsonPath.empty()) {
    if (record.severity == CCodeGenerator::Severity::kError)
      return "orvek-codegen: error: " + placeMessage(record.file, record.jsonPath, record.message) +
             "\n";
    return record.file + ":" + record.jsonPath + ": " +
           CCodeGenerator::severityName(record.severity) + ": " + record.message + "\n";
  }
  std::ostringstream text;
  text << record.file;
  if (record.hasPosition)
    text << ':' << record.line << ':' << record.column;
  text << ": " << CCodeGenerator::severityName(record.severity) << ": " << record.message << '\n';
  return text.str();
}

void writeRecords(const CCodeGenerator::DiagnosticCollector& records, std::ostream& out) {
  for (const DiagnosticRecord& record : records.records())
    out << formatGccRecord(record);
  out << std::flush;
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
