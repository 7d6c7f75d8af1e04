// The template function of one kind of step.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/function.h"
#include "model/identifier_substitution.h"
#include "model/line_buffer.h"
#include "model/local_var_decl.h"
#include "model/parameter.h"

namespace CCodeGenerator {

// Half-open range [first, end) of indices into a token vector.
using TokenIndexRange = std::pair<uint32_t, uint32_t>;

// How every call of one function starts: the indentation and
// `macroName(functionName(`, and the width of that text on screen, a tab
// taking `tabWidth` columns.
struct CallOpening {
  CallOpening(std::string_view macroName, std::string_view functionName, unsigned indentTabs,
              int tabWidth);
  std::string text;
  long width = 0;
};

// Writes `macroName(functionName(arguments));` at the end of `out`, one
// argument at a time, starting a new line indented by one more tab before an
// argument that would reach lineWidthLimit.  The first line is measured from
// `lineStart` (at most out.size()), a tab taking `tabWidth` columns; each
// piece is measured once.  The text reaches `out` when the call is finished.
class CallWriter {
 public:
  CallWriter(std::string& out, size_t lineStart, const CallOpening& opening, unsigned indentTabs,
             int tabWidth, int lineWidthLimit);
  CallWriter(const CallWriter&) = delete;
  CallWriter& operator=(const CallWriter&) = delete;

  void addArgument(std::string_view argument) {
    // The separator stays at the end of the line that an argument breaks.
    if (anyArgument_) {
      line_.add(',');
      line_.add(' ');
      width_ += 2;
    }
    anyArgument_ = true;
    if (width_ + 3 + static_cast<long>(argument.size()) >= lineWidthLimit_) {
      breakLine();
    }
    line_.add(argument);
    width_ += static_cast<long>(argument.size());
    if (argument.find('\t') != std::string_view::npos) {
      addTabs(argument);
    }
  }
  // Closes the call and appends it to `out`; nothing may be added after.
  void finish() {
    line_.add(std::string_view("));"));
    line_.flush();
  }

 private:
  void breakLine();
  // Adds to the width what the tabs of `text` take beyond one column each.
  void addTabs(std::string_view text);

  LineBuffer line_;
  long width_ = 0;  // of the line being written, on screen
  unsigned indentTabs_;
  int tabWidth_;
  int lineWidthLimit_;
  bool anyArgument_ = false;
};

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

  // What its written text names: the definition of a called template, the
  // copied declarations and code of an inline one.
  void collectReferences(ReferenceCandidates& candidates,
                         std::vector<const CodeConstruct*>& referenced) const override;

  bool isInline() const { return isInline_; }
  // The first parameter whose name equals `name` ignoring ASCII case.
  bool findParameter(std::string_view name, const Parameter*& out) const;
  void getLocalVarDeclBlockText(const SubstitutionList& substitutions, std::string& out) const;
  void getInlineCodeText(const SubstitutionList& substitutions, std::string& out) const;
  // The same texts appended to `out`.
  void appendLocalVarDeclBlockText(const SubstitutionList& substitutions, std::string& out) const;
  void appendInlineCodeText(const SubstitutionList& substitutions, std::string& out) const;
  // Whether `matches(text)` holds for an identifier of what a step copies of
  // an inline template: its declarations and code.
  template <typename Matches>
  bool anyCopiedIdentifier(Matches matches) const {
    if (fileTokens == nullptr)
      return false;
    for (const TokenSpan tokens : {TokenSpan(copied().localVarDeclBlock), inlineCodeTokens()}) {
      for (const Token& token : tokens) {
        if (token.kind == TokenKind::Identifier && matches(token.text.view()))
          return true;
      }
    }
    return false;
  }
  // Whether the inline code's last statement is a control statement without
  // braces (`if (x)` and a statement on the next line): a statement written
  // after the copied code, with other indentation, would look guarded by it.
  bool inlineCodeEndsUnbraced() const { return inlineCodeEndsUnbraced_; }
  // The template's line of each line of the copied code and of the block of
  // its locals, as writtenLines gives them; none without a line table.
  std::vector<int32_t> inlineCodeLines() const;
  std::vector<int32_t> localVarDeclLines() const;

  const std::vector<Token>* fileTokens;            // not owned
  std::vector<const Parameter*> parameters;        // owned, in the order declared
  std::vector<const LocalVarDecl*> localVarDecls;  // owned, in the order declared
  std::vector<TokenIndexRange> localVarDeclRanges;
  TokenIndexRange inlineCodeRange;

 private:
  TokenSpan inlineCodeTokens() const;

  bool isInline_ = false;
  bool inlineCodeEndsUnbraced_ = false;
  // What a step copies, made when it is first asked for: check and dump never
  // ask, and a template holds thousands of functions.  The tokens of
  // localVarDeclRanges in one sequence (the ranges are written as one), and
  // the texts for substitutions of the block and of the inline code; the
  // inline code's is unused should its range change.  Empty without file
  // tokens.
  struct Copied {
    std::vector<Token> localVarDeclBlock;
    CompiledTokens localVarDeclBlockText;
    CompiledTokens inlineCodeText;
  };
  const Copied& copied() const;
  mutable std::once_flag copiedOnce_;
  mutable std::unique_ptr<const Copied> copied_;
};

}  // namespace CCodeGenerator
