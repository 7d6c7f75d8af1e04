// A utility function of a template: its definition and its prototype.
#pragma once

#include <string>
#include <vector>

#include "model/code_construct.h"

namespace CCodeGenerator {

class Function : public CodeConstruct {
 public:
  // `lines` gives the tokens' positions; the functions of a template have its.
  Function(const std::string& name, TokenIterator definitionFirst, TokenIterator definitionLast,
           TokenIterator declarationFirst, TokenIterator declarationLast,
           const LineTable* lines = nullptr);

  void getName(std::string& out) const override { out = name; }
  void getText(std::string& out) const override;
  void collectReferences(ReferenceCandidates& candidates,
                         std::vector<const CodeConstruct*>& referenced) const override;
  void getPosition(int& line, int& column) const override;
  std::vector<int32_t> writtenLines() const override;
  void getDeclarationText(std::string& out) const;

  const std::string& getName() const { return name; }

  std::string name;
  TokenSpan definitionTokens;
  TokenSpan declarationTokens;
  const LineTable* lines = nullptr;  // not owned
};

}  // namespace CCodeGenerator
