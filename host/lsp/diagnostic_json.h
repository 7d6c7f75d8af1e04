// A check's record as the protocol's diagnostic.
#pragma once

#include <nlohmann/json.hpp>

#include "frontend/diagnostic_record.h"

namespace OrvekHost {

// {"range", "severity", "source": "orvek-codegen", "message"}: an error is
// severity 1, a warning 2, a note 3 (information).
nlohmann::json diagnosticJson(const CCodeGenerator::DiagnosticRecord& record,
                              const nlohmann::json& range);

}  // namespace OrvekHost
