// A template identifier and the text written in its place for one step.
#pragma once

#include <string>
#include <vector>

namespace CCodeGenerator {

struct IdentifierSubstitution {
  std::string from;
  std::string to;
};

using SubstitutionList = std::vector<IdentifierSubstitution>;

}  // namespace CCodeGenerator
