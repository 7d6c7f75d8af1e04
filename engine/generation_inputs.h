// The files one generation reads, which its outputs must never replace.
#pragma once

#include <string>
#include <vector>

#include "engine/file_replacement.h"
#include "model/template.h"

namespace CCodeGenerator {

// The template at `templatePath`, its lookup table (where it is, or where
// it would be read from), and each header that the template includes with
// #include "NAME" and that exists beside it (NAME taken from the template's
// folder, as a compiler looks first), each with what it is for messages
// ("the template 'daq/daq.c', which the run reads").  Without the parsed template (null: it has
// errors) the headers are not known.
std::vector<ProtectedFile> generationInputs(const Template* templateFile,
                                            const std::string& templatePath);

}  // namespace CCodeGenerator
