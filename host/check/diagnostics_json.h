// Template diagnostics as JSON records, for editors and tools that read
// `check --format=json`.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "frontend/template_check.h"

namespace OrvekHost {

// The records of one template file, in the order and with the texts of
// `check --format=gcc`: every error, the note that the parse stopped at the
// error limit, or for a template that parsed every warning.  Each record is
// {"file", "line", "column", "severity", "message"}; line and column are null
// for a problem without a position, severity is "error", "warning" or
// "note".  An array, empty for a template without either.
nlohmann::ordered_json diagnosticsJson(const std::string& fileName,
                                       const CCodeGenerator::TemplateCheckResult& result);

}  // namespace OrvekHost
