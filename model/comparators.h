// Name predicates for the linear searches of the model; each matches by exact
// bytes unless its name says it ignores case.
#pragma once

#include <string>
#include <string_view>

#include "model/token.h"
#include "model/identifier_substitution.h"

namespace CCodeGenerator {

class CodeConstruct;
class Function;
class TemplateFunction;
class Directive;
class Parameter;
struct FuncDecl;

// True when the two texts are equal ignoring ASCII letter case.  Asked for
// every parameter of every step, so written where it is called.
inline bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  const size_t size = a.size();
  if (size != b.size()) {
    return false;
  }
  const char* const left = a.data();
  const char* const right = b.data();
  for (size_t i = 0; i < size; ++i) {
    const char l = left[i];
    const char r = right[i];
    if (l != r && ((l | 0x20) != (r | 0x20) || static_cast<unsigned char>((l | 0x20) - 'a') > 25)) {
      return false;
    }
  }
  return true;
}

class TokenEqualityComparator {
 public:
  explicit TokenEqualityComparator(const std::string& name) : name(name) {}
  virtual ~TokenEqualityComparator() = default;
  bool operator()(const Token& token) const { return token.text == name; }
  std::string name;
};

class CodeConstructEqualityComparator {
 public:
  explicit CodeConstructEqualityComparator(const std::string& name) : name(name) {}
  virtual ~CodeConstructEqualityComparator() = default;
  bool operator()(CodeConstruct* construct) const;
  std::string name;
};

class FunctionEqualityComparator {
 public:
  explicit FunctionEqualityComparator(const std::string& name) : name(name) {}
  virtual ~FunctionEqualityComparator() = default;
  bool operator()(Function* function) const;
  std::string name;
};

class TemplateFunctionEqualityComparator {
 public:
  explicit TemplateFunctionEqualityComparator(const std::string& name) : name(name) {}
  virtual ~TemplateFunctionEqualityComparator() = default;
  bool operator()(TemplateFunction* function) const;
  std::string name;
};

class FuncDeclEqualityComparator {
 public:
  explicit FuncDeclEqualityComparator(const std::string& name) : name(name) {}
  virtual ~FuncDeclEqualityComparator() = default;
  bool operator()(const FuncDecl& declaration) const;
  std::string name;
};

class DirectiveEqualityComparator {
 public:
  explicit DirectiveEqualityComparator(const std::string& name) : name(name) {}
  virtual ~DirectiveEqualityComparator() = default;
  bool operator()(Directive* directive) const;
  std::string name;
};

class ParameterNoCaseNameComparator {
 public:
  explicit ParameterNoCaseNameComparator(const std::string& name) : name(name) {}
  virtual ~ParameterNoCaseNameComparator() = default;
  bool operator()(Parameter* parameter) const;
  std::string name;
};

class IdentifierSubstitutionEqualityComparator {
 public:
  explicit IdentifierSubstitutionEqualityComparator(const std::string& name) : name(name) {}
  virtual ~IdentifierSubstitutionEqualityComparator() = default;
  bool operator()(const IdentifierSubstitution& substitution) const {
    return substitution.from == name;
  }
  std::string name;
};

}  // namespace CCodeGenerator
