// Name predicates for the linear searches of the model; each matches by exact
// bytes unless its name says it ignores case.
#pragma once

#include <string>
#include <string_view>

#include "model/identifier_substitution.h"
#include "model/token.h"
#include "platform/text/ascii.h"

namespace CCodeGenerator {

// Declarations are enough here, as the predicates take these types by pointer or reference; bodies
// that read their members need the full types and stand in the source file.
class CodeConstruct;
class Function;
class TemplateFunction;
class Directive;
class Parameter;
struct FuncDecl;

// Compares the text whatever the token's kind. A string literal's text includes its quotes, so the
// name buf does not match the literal "buf".
class TokenEqualityComparator {
 public:
  // Keeps its own copy of the name, so the predicate may outlive the argument. Copying the
  // predicate, as standard algorithms may do, copies the string too.
  explicit TokenEqualityComparator(const std::string& name) : name(name) {}
  virtual ~TokenEqualityComparator() = default;
  bool operator()(const Token& token) const { return token.text == name; }
  std::string name;
};

class CodeConstructEqualityComparator {
 public:
  explicit CodeConstructEqualityComparator(const std::string& name) : name(name) {}
  virtual ~CodeConstructEqualityComparator() = default;
  bool operator()(const CodeConstruct* construct) const;
  std::string name;
};

class FunctionEqualityComparator {
 public:
  explicit FunctionEqualityComparator(const std::string& name) : name(name) {}
  virtual ~FunctionEqualityComparator() = default;
  bool operator()(const Function* function) const;
  std::string name;
};

class TemplateFunctionEqualityComparator {
 public:
  explicit TemplateFunctionEqualityComparator(const std::string& name) : name(name) {}
  virtual ~TemplateFunctionEqualityComparator() = default;
  bool operator()(const TemplateFunction* function) const;
  std::string name;
};

// Takes the declaration by reference, for sequences that hold the structs themselves and not
// pointers to them.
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
  bool operator()(const Directive* directive) const;
  std::string name;
};

class ParameterNoCaseNameComparator {
 public:
  explicit ParameterNoCaseNameComparator(const std::string& name) : name(name) {}
  virtual ~ParameterNoCaseNameComparator() = default;
  bool operator()(const Parameter* parameter) const;
  std::string name;
};

// Matches on the identifier to be replaced; the replacement text plays no part.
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
