// The failure of one generation, thrown inside the engine and caught only by
// the generation driver, which returns `status` to its caller.
#pragma once

#include <string>
#include <utility>

#include "platform/hresult.h"

namespace CCodeGenerator {

class StatusException {
 public:
  explicit StatusException(HRESULT status, std::string cause = {})
      : status(status), cause(std::move(cause)) {}

  HRESULT status;
  // The cause in plain words, for diagnostics; it never changes the status.
  std::string cause;
};

}  // namespace CCodeGenerator
