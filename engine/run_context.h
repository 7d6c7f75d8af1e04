// Everything a generation run looks names up in: the names handed out and
// the per-step substitutions, and the functions whose prototype or
// definition has been written.  The run owns one and passes it to what needs
// it, so nothing of a run outlives it and no two runs share a name.
#pragma once

#include "engine/emitted_functions.h"
#include "model/unique_names.h"

namespace CCodeGenerator {

struct RunContext {
  RunContext() = default;
  RunContext(const RunContext&) = delete;
  RunContext& operator=(const RunContext&) = delete;

  UniqueNames names;
  EmittedFunctions emitted;
};

}  // namespace CCodeGenerator
