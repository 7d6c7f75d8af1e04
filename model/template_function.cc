#include "model/template_function.h"

#include <algorithm>

#include "platform/text/ascii.h"

namespace CCodeGenerator {

std::vector<int32_t> TemplateFunction::inlineCodeLines() const {
  if (lines == nullptr || fileTokens == nullptr)
    return {};
  return CCodeGenerator::writtenLines(inlineCodeTokens(), *lines);
}

std::vector<int32_t> TemplateFunction::localVarDeclLines() const {
  if (lines == nullptr)
    return {};
  return CCodeGenerator::writtenLines(copied().localVarDeclBlock, *lines);
}
namespace {

// Width of `text` on screen, a tab taking `tabWidth` columns.
long displayWidth(std::string_view text, int tabWidth) {
  long width = static_cast<long>(text.size());
  // Tabs are rare: they are looked for, not counted byte by byte.
  for (size_t tab = text.find('\t'); tab != std::string_view::npos;
       tab = text.find('\t', tab + 1)) {
    // The tab is already counted as one column by size(). With a tab of 4, "\terrChk(Step(" has 13
    // bytes and comes to 16 columns.
    width += tabWidth - 1;
  }
  return width;
}

// Whether the last statement of `code` starts with `if`, `else`, `for`,
// `while` or `switch`, and so ends in a statement of its own that no braces
// close: the tokens back from its final `;` to the `;`, `{`, `}` or `:` before
// it, outside parentheses.  (A `do` statement's `while (...);` counts too; a
// block around it does no harm.)
bool endsInUnbracedControlStatement(TokenSpan code) {
  std::vector<const Token*> significant;
  bool inDirective = false;
  for (const Token& token : code) {
    if (token.kind == TokenKind::StartDirective)
      inDirective = true;
    if (!inDirective && !isLayoutToken(token.kind))
      significant.push_back(&token);
    if (token.kind == TokenKind::EndDirective)
      inDirective = false;
  }
  if (significant.empty() || significant.back()->kind != TokenKind::Semicolon)
    return false;
  size_t start = significant.size() - 1;
  int depth = 0;
  while (start > 0) {
    const Token& before = *significant[start - 1];
    if (before.kind == TokenKind::RightParen) {
      ++depth;
    } else if (before.kind == TokenKind::LeftParen) {
      --depth;
    } else if (depth == 0 &&
               (before.kind == TokenKind::Semicolon || before.kind == TokenKind::LeftBrace ||
                before.kind == TokenKind::RightBrace || before.kind == TokenKind::Colon)) {
      break;
    }
    --start;
  }
  const Token& first = *significant[start];
  return first.kind == TokenKind::KeywordIf || first.kind == TokenKind::KeywordElse ||
         first.kind == TokenKind::KeywordFor ||
         (first.kind == TokenKind::Identifier && (first.text == "while" || first.text == "switch"));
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
      parameters(parameters.begin(), parameters.end()),
      localVarDecls(localVarDecls.begin(), localVarDecls.end()),
      localVarDeclRanges(localVarDeclRanges),
      inlineCodeRange(inlineCodeRange),
      isInline_(isInline) {
  if (fileTokens != nullptr)
    inlineCodeEndsUnbraced_ = isInline && endsInUnbracedControlStatement(inlineCodeTokens());
}

const TemplateFunction::Copied& TemplateFunction::copied() const {
  std::call_once(copiedOnce_, [this] {
    auto made = std::make_unique<Copied>();
    if (fileTokens != nullptr) {
      for (const TokenIndexRange& range : localVarDeclRanges) {
        made->localVarDeclBlock.insert(made->localVarDeclBlock.end(),
                                       fileTokens->begin() + range.first,
                                       fileTokens->begin() + range.second);
      }
      made->localVarDeclBlockText = CompiledTokens(made->localVarDeclBlock);
      made->inlineCodeText = CompiledTokens(inlineCodeTokens());
    }
    copied_ = std::move(made);
  });
  return *copied_;
}

// Needs fileTokens to be non-null, which both callers check first. The range is read anew on each
// call, so a changed inlineCodeRange takes effect.
TokenSpan TemplateFunction::inlineCodeTokens() const {
  return tokenSpan(fileTokens->begin() + inlineCodeRange.first,
                   fileTokens->begin() + inlineCodeRange.second);
}

TemplateFunction::~TemplateFunction() {
  for (const Parameter* parameter : parameters) {
    delete parameter;
  }
  for (const LocalVarDecl* localVarDecl : localVarDecls) {
    delete localVarDecl;
  }
}

void TemplateFunction::collectReferences(ReferenceCandidates& candidates,
                                         std::vector<const CodeConstruct*>& referenced) const {
  // What is written of it: a called template's definition; of an inline
  // template the declarations and code that a step copies, not what follows
  // its label.  INIT and DISCARD code is written by the steps, which know
  // whether they write it.
  if (!isInline_) {
    Function::collectReferences(candidates, referenced);
    return;
  }
  if (fileTokens == nullptr)
    return;
  collectTokenReferences(copied().localVarDeclBlock, candidates, referenced);
  collectTokenReferences(inlineCodeTokens(), candidates, referenced);
}

bool TemplateFunction::findParameter(std::string_view name, const Parameter*& out) const {
  for (const Parameter* parameter : parameters) {
    if (equalsIgnoringAsciiCase(parameter->name, name)) {
      out = parameter;
      return true;
    }
  }
  return false;
}

void TemplateFunction::getLocalVarDeclBlockText(const SubstitutionList& substitutions,
                                                std::string& out) const {
  // Cleared before the append, which may return without writing, so that old text never passes for
  // a result.
  out.clear();
  appendLocalVarDeclBlockText(substitutions, out);
}

void TemplateFunction::getInlineCodeText(const SubstitutionList& substitutions,
                                         std::string& out) const {
  out.clear();
  appendInlineCodeText(substitutions, out);
}

void TemplateFunction::appendLocalVarDeclBlockText(const SubstitutionList& substitutions,
                                                   std::string& out) const {
  if (fileTokens == nullptr) {
    return;
  }
  // The ranges are written as one sequence: a range that ends in a blank
  // before a left-out error variable ("int " of "int err, a;") keeps it, as
  // the separator ", " does, where writing each range alone would drop it.
  copied().localVarDeclBlockText.append(substitutions, out);
}

void TemplateFunction::appendInlineCodeText(const SubstitutionList& substitutions,
                                            std::string& out) const {
  if (fileTokens == nullptr) {
    return;
  }
  const TokenSpan code = inlineCodeTokens();
  const CompiledTokens& compiledCode = copied().inlineCodeText;
  if (compiledCode.madeFrom(code)) {
    compiledCode.append(substitutions, out);
  } else {
    appendTokens(code, substitutions, out);
  }
}

CallOpening::CallOpening(std::string_view macroName, std::string_view functionName,
                         unsigned indentTabs, int tabWidth) {
  text.append(indentTabs, '\t');
  text += macroName;
  text += '(';
  text += functionName;
  text += '(';
  width = displayWidth(text, tabWidth);
}

CallWriter::CallWriter(std::string& out, size_t lineStart, const CallOpening& opening,
                       unsigned indentTabs, int tabWidth, int lineWidthLimit)
    : line_(out),
      width_(opening.width),
      indentTabs_(indentTabs),
      tabWidth_(tabWidth),
      lineWidthLimit_(lineWidthLimit) {
  // Text already on the line takes up room too: "x;" before the call adds 2 columns. When the call
  // starts at the end of `out`, there is nothing to add.
  if (lineStart < out.size()) {
    width_ += displayWidth(std::string_view(out).substr(lineStart), tabWidth);
  }
  line_.add(opening.text);
}

void CallWriter::breakLine() {
  line_.add('\n');
  line_.add(indentTabs_ + 1, '\t');
  // The width is set anew, not added to, because the new line holds only its tabs: 8 columns for
  // an indentation of 1 and a tab of 4.
  width_ = static_cast<long>(indentTabs_ + 1) * tabWidth_;
}

// addArgument has counted each byte as one column, so only the difference is added: two tabs of 4
// columns add 6.
void CallWriter::addTabs(std::string_view text) {
  width_ += displayWidth(text, tabWidth_) - static_cast<long>(text.size());
}

}  // namespace CCodeGenerator
