// A local variable declared at the top of an inline template function.
#pragma once

#include <string>

namespace CCodeGenerator {

class LocalVarDecl {
 public:
  explicit LocalVarDecl(const std::string& name) : name(name) {}
  virtual ~LocalVarDecl() = default;
  void getName(std::string& out) const { out = name; }

  std::string name;
};

}  // namespace CCodeGenerator
