// The template function of one kind of step.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "model/function.h"
#include "model/identifier_substitution.h"
#include "model/local_var_decl.h"
#include "model/parameter.h"

namespace CCodeGenerator {

// Half-open range [first, end) of indices into a token vector.
using TokenIndexRange = std::pair<uint32_t, uint32_t>;

class TemplateFunction : public Function {
 public:
  // Takes over the parameters and local variable declarations.
  TemplateFunction(const std::vector<Token>* fileTokens, const std::string& name, bool isInline,
                   TokenIterator definitionFirst, TokenIterator definitionLast,
                   TokenIterator declarationFirst, TokenIterator declarationLast,
                   const std::vector<Parameter*>& parameters,
                   const std::vector<LocalVarDecl*>& localVarDecls,
                   const std::vector<TokenIndexRange>& localVarDeclRanges,
                   TokenIndexRange inlineCodeRange, const LineTable* lines = nullptr);
  ~TemplateFunction() override;
  TemplateFunction(const TemplateFunction&) = delete;
  TemplateFunction& operator=(const TemplateFunction&) = delete;

  using Function::collectReferences;
  void collectReferences(ReferenceCandidates& candidates,
                         std::vector<CodeConstruct*>& referenced) override;

  bool isInline() const { return isInline_; }
  bool getFirstParameter(Parameter*& out);
  bool getNextParameter(Parameter*& out);
  bool getFirstLocalVarDecl(LocalVarDecl*& out);
  bool getNextLocalVarDecl(LocalVarDecl*& out);
  bool findParameter(const std::string& name, Parameter*& out) const;
  void getLocalVarDeclBlockText(const SubstitutionList& substitutions, std::string& out) const;
  void getInlineCodeText(const SubstitutionList& substitutions, std::string& out) const;
  // Appends `macroName(name(arguments));`, wrapping arguments at lineWidthLimit.
  void writeCall(const std::string& macroName, const std::vector<std::string>& arguments,
                 unsigned indentTabs, int tabWidth, int lineWidthLimit, std::string& out) const;

  const std::vector<Token>* fileTokens;  // not owned
  std::vector<Parameter*> parameters;    // owned
  size_t parameterCursor = 0;
  std::vector<LocalVarDecl*> localVarDecls;  // owned
  size_t localVarDeclCursor = 0;
  std::vector<TokenIndexRange> localVarDeclRanges;
  TokenIndexRange inlineCodeRange;

 private:
  bool isInline_ = false;
};

}  // namespace CCodeGenerator
