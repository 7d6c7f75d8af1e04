// One generation run as the host asks for it: its request and options object
// in, a status out.
#pragma once

#include "platform/com.h"
#include "plugin/code_gen_request.h"

namespace CCodeGenerator {

// Settles the options, converts the request into the engine's task and
// generates it.  S_OK, S_FALSE when the user cancels the save dialog,
// E_FAIL or E_ACCESSDENIED.  Template errors leave as CCodeGenException.
// When the options object answers IOrvekHostExtensions, it is told why a
// run failed and which files it wrote, and chooses the line ends of the
// files.
HRESULT generateCode(const CodeGenRequest* request, IUnknown* options);

}  // namespace CCodeGenerator
