// What the parse found in a template file as one JSON document: the same
// information as `dump` prints, with the positions, types and directives
// that the text leaves out.  docs/dump-schema.md describes the document.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "frontend/template_check.h"

namespace OrvekHost {

// The document of one parse.  `fileName` is the path as the user gave it.
// For a template with errors it holds only "file", "valid" (false) and
// "diagnostics"; for a valid one also the directives, the prologue, the
// constructs and the template functions.
nlohmann::ordered_json dumpJson(const std::string& fileName,
                                const CCodeGenerator::CheckedTemplate& checked);

}  // namespace OrvekHost
