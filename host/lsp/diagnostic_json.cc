#include "host/lsp/diagnostic_json.h"

namespace OrvekHost {

nlohmann::json diagnosticJson(const CCodeGenerator::DiagnosticRecord& record,
                              const nlohmann::json& range) {
  int severity = 1;
  switch (record.severity) {
    case CCodeGenerator::Severity::kError:
      severity = 1;
      break;
    case CCodeGenerator::Severity::kWarning:
      severity = 2;
      break;
    case CCodeGenerator::Severity::kNote:
      severity = 3;
      break;
  }
  return {{"range", range},
          {"severity", severity},
          {"source", "orvek-codegen"},
          {"message", record.message}};
}

}  // namespace OrvekHost
