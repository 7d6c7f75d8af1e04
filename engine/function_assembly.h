// The generated function's parameter list, its companion size parameters,
// the copy of results to its outputs, and its header prototype.
#pragma once

#include <string>

#include "engine/step_list.h"
#include "frontend/parser.h"

namespace CCodeGenerator {

void addArraySizeParameters(Parser& parser, StepList& steps);

// Completes `signature` (up to the opening brace) and writes the header
// prototype and the copy-out code.
void assembleFunction(Parser& parser, const StepList& steps, int indent, std::string& signature,
                      std::string& headerPrototype, std::string& copyOutCode);

}  // namespace CCodeGenerator
