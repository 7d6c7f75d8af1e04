// Settles the task name, function name, preamble and output paths of one run
// from the host's options object.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com.h"
#include "plugin/host_interfaces.h"

namespace CCodeGenerator {

struct GenerationOptions {
  IOrvekCodeTarget* codeTarget = nullptr;  // one reference, owned by the run
  int32_t targetVersion = 0;
  std::string taskName;
  std::string functionName;
  std::string filePreamble;
  std::string sourcePath;  // empty with a code target
  std::string headerPath;
};

// Raises StatusException: E_FAIL for unusable options, S_FALSE when the user
// cancels the save dialog.
void resolveOptions(IUnknown* options, GenerationOptions& out);

}  // namespace CCodeGenerator
