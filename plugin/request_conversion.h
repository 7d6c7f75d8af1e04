// The host's request copied into the engine's step list.
#pragma once

#include <memory>
#include <string>

#include "engine/step_list.h"
#include "plugin/code_gen_request.h"

namespace CCodeGenerator {

// Wide text to the narrow text of the current locale; null gives "".
void toNarrow(const char16_t* text, std::string& out);

// `request` is not null.  Never returns null; names that become C
// identifiers are sanitised.
StepList* convertRequest(const CodeGenRequest* request);
// Destroys the list and everything it owns; null is ignored.
void freeStepList(StepList* list);

}  // namespace CCodeGenerator
