// A function prototype found in a template: its name and token range.
#pragma once

#include <cstdint>

#include "model/token.h"

namespace CCodeGenerator {

struct FuncDecl {
  TokenText name;      // the name token's text, in the template's file text
  uint32_t first = 0;  // first token of the prototype (comments above included)
  uint32_t end = 0;    // one past the prototype's semicolon
};

}  // namespace CCodeGenerator
