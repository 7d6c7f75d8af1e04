// One generation run: a task in, a C source file and a header out.
#pragma once

#include "platform/com.h"
#include "plugin/code_gen_request.h"

namespace CCodeGenerator {

// S_OK, S_FALSE when the user cancels the save dialog, E_FAIL or
// E_ACCESSDENIED.  Template errors leave as CCodeGenException after the
// clean-up.  When the options object answers IOrvekHostExtensions, it is
// told why a run failed and chooses the line ends of the files.
HRESULT generateCode(const CodeGenRequest* request, IUnknown* options);

}  // namespace CCodeGenerator
