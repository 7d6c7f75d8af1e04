#include "model/template_function.h"

#include <algorithm>

#include "model/comparators.h"
#include "model/directive.h"

namespace CCodeGenerator {
namespace {

// Moves every construct of `work` that the directive's value names (by the
// text of any of its tokens) to `referenced`, in the order of `work`.
void collectDirectiveReferences(const Directive& directive, ReferenceCandidates& work,
                                std::vector<CodeConstruct*>& referenced) {
  std::vector<std::string_view> names;
  names.reserve(directive.valueTokens.size());
  for (const Token& token : directive.valueTokens)
    names.push_back(token.text);
  work.takeAllNamed(names, referenced);
}

// Width of out[lineStart..] on screen, a tab taking `tabWidth` columns.
long displayWidth(const std::string& out, size_t lineStart, int tabWidth) {
  long width = 0;
  for (size_t i = lineStart; i < out.size(); ++i) {
    width += out[i] == '\t' ? tabWidth : 1;
  }
  return width;
}

}  // namespace

TemplateFunction::TemplateFunction(const std::vector<Token>* fileTokens, const std::string& name,
                                   bool isInline, TokenIterator definitionFirst,
                                   TokenIterator definitionLast, TokenIterator declarationFirst,
                                   TokenIterator declarationLast,
                                   const std::vector<Parameter*>& parameters,
                                   const std::vector<LocalVarDecl*>& localVarDecls,
                                   const std::vector<TokenIndexRange>& localVarDeclRanges,
                                   TokenIndexRange inlineCodeRange, const LineTable* lines)
    : Function(name, definitionFirst, definitionLast, declarationFirst, declarationLast, lines),
      fileTokens(fileTokens),
      parameters(parameters),
      localVarDecls(localVarDecls),
      localVarDeclRanges(localVarDeclRanges),
      inlineCodeRange(inlineCodeRange),
      isInline_(isInline) {}

TemplateFunction::~TemplateFunction() {
  for (Parameter* parameter : parameters) {
    delete parameter;
  }
  for (LocalVarDecl* localVarDecl : localVarDecls) {
    delete localVarDecl;
  }
}

void TemplateFunction::collectReferences(ReferenceCandidates& candidates,
                                         std::vector<CodeConstruct*>& referenced) {
  if (candidates.empty()) {
    return;
  }
  // Initialisation and clean-up code is written into the generated function,
  // so what it names is needed as much as what the body names.
  for (Parameter* parameter : parameters) {
    Directive* directive = nullptr;
    if (parameter->findDirective(DirectiveKey::kInit, directive)) {
      collectDirectiveReferences(*directive, candidates, referenced);
    }
    if (parameter->findDirective(DirectiveKey::kDiscard, directive)) {
      collectDirectiveReferences(*directive, candidates, referenced);
    }
  }
  Function::collectReferences(candidates, referenced);
}

bool TemplateFunction::getFirstParameter(Parameter*& out) {
  if (parameters.empty()) {
    return false;
  }
  parameterCursor = 0;
  out = parameters[parameterCursor];
  return true;
}

bool TemplateFunction::getNextParameter(Parameter*& out) {
  ++parameterCursor;
  if (parameterCursor >= parameters.size()) {
    parameterCursor = 0;
    return false;
  }
  out = parameters[parameterCursor];
  return true;
}

bool TemplateFunction::getFirstLocalVarDecl(LocalVarDecl*& out) {
  if (localVarDecls.empty()) {
    return false;
  }
  localVarDeclCursor = 0;
  out = localVarDecls[localVarDeclCursor];
  return true;
}

bool TemplateFunction::getNextLocalVarDecl(LocalVarDecl*& out) {
  ++localVarDeclCursor;
  if (localVarDeclCursor >= localVarDecls.size()) {
    localVarDeclCursor = 0;
    return false;
  }
  out = localVarDecls[localVarDeclCursor];
  return true;
}

bool TemplateFunction::findParameter(const std::string& name, Parameter*& out) const {
  const auto match =
      std::find_if(parameters.begin(), parameters.end(), ParameterNoCaseNameComparator(name));
  if (match == parameters.end()) {
    return false;
  }
  out = *match;
  return true;
}

void TemplateFunction::getLocalVarDeclBlockText(const SubstitutionList& substitutions,
                                                std::string& out) const {
  out.clear();
  if (fileTokens == nullptr) {
    return;
  }
  // The ranges are written as one sequence: a range that ends in a blank
  // before a left-out error variable ("int " of "int err, a;") keeps it, as
  // the separator ", " does, where writing each range alone would drop it.
  std::vector<Token> block;
  for (const TokenIndexRange& range : localVarDeclRanges) {
    block.insert(block.end(), fileTokens->begin() + range.first,
                 fileTokens->begin() + range.second);
  }
  writeTokens(block, substitutions, out);
}

void TemplateFunction::getInlineCodeText(const SubstitutionList& substitutions,
                                         std::string& out) const {
  if (fileTokens == nullptr) {
    out.clear();
    return;
  }
  writeTokens(fileTokens->begin() + inlineCodeRange.first,
              fileTokens->begin() + inlineCodeRange.second, substitutions, out);
}

void TemplateFunction::writeCall(const std::string& macroName,
                                 const std::vector<std::string>& arguments, unsigned indentTabs,
                                 int tabWidth, int lineWidthLimit, std::string& out) const {
  out.append(indentTabs, '\t');
  out += macroName + "(" + name + "(";
  // The first line is measured from the start of `out`.
  size_t lineStart = 0;
  for (const std::string& argument : arguments) {
    const long width = displayWidth(out, lineStart, tabWidth);
    if (width + 3 + static_cast<long>(argument.size()) >= lineWidthLimit) {
      out += '\n';
      lineStart = out.size();
      out.append(indentTabs + 1, '\t');
    }
    out += argument + ", ";
  }
  if (!arguments.empty()) {
    out.erase(out.rfind(", "));
  }
  out += "));";
}

}  // namespace CCodeGenerator
