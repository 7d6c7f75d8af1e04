// The failure of one generation: the status it ends with and its cause in
// plain words.  Thrown where a rule finds that the run cannot go on, and
// caught where the run's result is made, which returns the status and tells
// the host the cause.
#pragma once

#include <exception>
#include <string>
#include <utility>

#include "platform/hresult.h"

namespace CCodeGenerator {

class RunFailure : public std::exception {
 public:
  explicit RunFailure(HRESULT status, std::string cause = {})
      : status(status), cause(std::move(cause)) {}

  const char* what() const noexcept override { return cause.c_str(); }

  HRESULT status;
  // The cause in plain words, for diagnostics; it never changes the status.
  std::string cause;
};

}  // namespace CCodeGenerator
