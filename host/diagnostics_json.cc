#include "host/diagnostics_json.h"

#include "host/diagnostic_format.h"

namespace OrvekHost {
namespace {

nlohmann::ordered_json record(const std::string& fileName, bool hasPosition, int32_t line,
                              int32_t column, const char* severity, const std::string& message) {
  nlohmann::ordered_json entry;
  entry["file"] = fileName;
  entry["line"] = hasPosition ? nlohmann::ordered_json(line) : nlohmann::ordered_json(nullptr);
  entry["column"] = hasPosition ? nlohmann::ordered_json(column) : nlohmann::ordered_json(nullptr);
  entry["severity"] = severity;
  entry["message"] = message;
  return entry;
}

}  // namespace

nlohmann::ordered_json diagnosticsJson(const std::string& fileName,
                                       const CCodeGenerator::TemplateCheckResult& result) {
  nlohmann::ordered_json records = nlohmann::ordered_json::array();
  for (const CCodeGenerator::Diagnostic& diagnostic : result.diagnostics) {
    records.push_back(record(fileName, diagnostic.hasPosition, diagnostic.line, diagnostic.column,
                             "error", diagnostic.message));
  }
  if (result.stoppedAtErrorLimit) {
    records.push_back(record(fileName, false, 0, 0, "note", errorLimitNote(result)));
  }
  for (const CCodeGenerator::TemplateWarning& warning : result.warnings) {
    records.push_back(record(fileName, warning.hasPosition, warning.line, warning.column, "warning",
                             warning.message));
  }
  return records;
}

}  // namespace OrvekHost
