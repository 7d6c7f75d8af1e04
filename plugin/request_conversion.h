// The host's request as the engine's task.
#pragma once

#include "engine/task.h"
#include "model/name_conversion.h"
#include "plugin/code_gen_request.h"

namespace CCodeGenerator {

// `request` is not null.  Names become C identifiers through `names`; the
// values are the host's, read in place, so the task must not outlive the
// request.
Task convertRequest(const CodeGenRequest& request, const NameConversion& names);

}  // namespace CCodeGenerator
