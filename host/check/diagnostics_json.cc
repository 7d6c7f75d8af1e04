#include "host/check/diagnostics_json.h"

namespace OrvekHost {

nlohmann::ordered_json diagnosticsJson(const std::string& fileName,
                                       const CCodeGenerator::TemplateCheckResult& result) {
  nlohmann::ordered_json records = nlohmann::ordered_json::array();
  for (const CCodeGenerator::DiagnosticRecord& record :
       CCodeGenerator::checkRecords(fileName, result)) {
    const nlohmann::ordered_json line =
        record.hasPosition ? nlohmann::ordered_json(record.line) : nlohmann::ordered_json(nullptr);
    const nlohmann::ordered_json column = record.hasPosition ? nlohmann::ordered_json(record.column)
                                                             : nlohmann::ordered_json(nullptr);
    nlohmann::ordered_json entry;
    entry["file"] = record.file;
    entry["line"] = line;
    entry["column"] = column;
    entry["severity"] = CCodeGenerator::severityName(record.severity);
    entry["message"] = record.message;
    records.push_back(std::move(entry));
  }
  return records;
}

}  // namespace OrvekHost
