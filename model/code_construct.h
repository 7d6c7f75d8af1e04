// The constructs of a parsed template: each keeps a copy of its tokens and
// writes its own C text from them.
#pragma once

#include <string>
#include <vector>

#include "frontend/token.h"
#include "model/token_writer.h"

namespace CCodeGenerator {

class CodeConstruct {
 public:
  virtual ~CodeConstruct() = default;
  virtual void getName(std::string& out) = 0;
  virtual void getText(std::string& out) = 0;
  // Appends to `referenced` every candidate whose name this construct's
  // identifiers mention, once each, in the order of first mention.
  virtual void collectReferences(std::vector<CodeConstruct*> candidates,
                                 std::vector<CodeConstruct*>& referenced) = 0;
  // Line and column of the first token; std::out_of_range without tokens.
  virtual void getPosition(int& line, int& column) = 0;
};

// Shared body of the global variable, #define and typedef constructs.
class NamedTokenConstruct : public CodeConstruct {
 public:
  NamedTokenConstruct(const std::string& name, TokenIterator first, TokenIterator last);
  void getName(std::string& out) override { out = name; }
  void getText(std::string& out) override;
  void collectReferences(std::vector<CodeConstruct*> candidates,
                         std::vector<CodeConstruct*>& referenced) override;
  void getPosition(int& line, int& column) override;

  std::string name;
  std::string text;  // cache, empty until built
  std::vector<Token> tokens;
};

class GlobalVarDecl : public NamedTokenConstruct {
 public:
  using NamedTokenConstruct::NamedTokenConstruct;
};

class PreprocessorDirective : public NamedTokenConstruct {
 public:
  using NamedTokenConstruct::NamedTokenConstruct;
};

class Typedef : public NamedTokenConstruct {
 public:
  using NamedTokenConstruct::NamedTokenConstruct;
};

// Scans `tokens` for identifiers naming a construct of `work`; each match is
// appended to `referenced` and removed from `work`.
void collectTokenReferences(const std::vector<Token>& tokens, std::vector<CodeConstruct*>& work,
                            std::vector<CodeConstruct*>& referenced);

}  // namespace CCodeGenerator
