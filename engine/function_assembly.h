// The generated function's parameter list, its companion size parameters,
// the copy of results to its outputs, and its header prototype.
#pragma once

#include <string>

#include "engine/step_list.h"
#include "model/unique_names.h"

namespace CCodeGenerator {

// Inserts after each input and output whose parameter has a SIZE_PARAM
// directive an entry for that size parameter, named after it with "Size".
// Call after buildParameterBindings.
void addArraySizeParameters(StepList& stepList);

// Call after the last step is instantiated.  Completes `signature` (up to the opening brace) and
// writes the header prototype and the copy-out code; the outputs take their names from `names`,
// where the steps registered theirs.
void assembleFunction(UniqueNames& names, const StepList& stepList, int indent,
                      std::string& signature, std::string& headerPrototype,
                      std::string& copyOutCode);

}  // namespace CCodeGenerator
