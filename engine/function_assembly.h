// The generated function's parameter list, the copy of results to its
// outputs, and its header prototype, written from the plan.
#pragma once

#include <string>

#include "engine/step_instantiation.h"

namespace CCodeGenerator {

// Call after the last step is written.  Completes `signature` (up to the
// opening brace) and writes the header prototype and the copy-out code.
// Fails the run at the first input or output that stands for no parameter.
void assembleFunction(const StepWriting& writing, StepScratch& scratch, std::string& signature,
                      std::string& headerPrototype, std::string& copyOutCode);

}  // namespace CCodeGenerator
