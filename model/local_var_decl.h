// A local variable declared at the top of an inline template function.
#pragma once

#include <string>

namespace CCodeGenerator {

class LocalVarDecl {
 public:
  explicit LocalVarDecl(const std::string& name) : name(name) {}
  virtual ~LocalVarDecl() = default;

  std::string name;
};

}  // namespace CCodeGenerator
