// What the parse found in a template file as one JSON document: the same
// information as `dump` prints, with the positions, types and directives
// that the text leaves out.  docs/dump-schema.md describes the document.
#pragma once

#include <ostream>
#include <string>

#include "frontend/template_check.h"

namespace OrvekHost {

// Writes the document of one parse to `out` as it goes, in the layout of
// jsonDocumentText, its final line feed included.  `fileName` is the path as
// the user gave it.  For a template with errors it holds only "file",
// "valid" (false) and "diagnostics"; for a valid one also the directives,
// the prologue, the constructs and the template functions.
void writeDumpJson(const std::string& fileName, const CCodeGenerator::CheckedTemplate& checked,
                   std::ostream& out);
// The same document as one text.
std::string dumpJsonText(const std::string& fileName,
                         const CCodeGenerator::CheckedTemplate& checked);

}  // namespace OrvekHost
