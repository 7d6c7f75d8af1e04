// Whether a text of the host can be a name of the generated C as it is: the
// name of the generated function is written into both files unchanged, so it
// must be an identifier, and not one that C or C++ (which reads the header)
// keeps for itself.
#pragma once

#include <string>
#include <string_view>

namespace CCodeGenerator {

// Letters A-Z and a-z, digits and '_', not starting with a digit.
bool isCIdentifier(std::string_view text);
// A keyword of C (C89 to C23) or of C++.
bool isCOrCppKeyword(std::string_view text);

// Why `name` cannot name the generated function, in words that follow the
// quoted name ("is not a C identifier ..."); "" when it can.
std::string functionNameProblem(std::string_view name);

}  // namespace CCodeGenerator
