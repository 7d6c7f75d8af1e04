// Turns a range of template tokens back into C text.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "model/token.h"
#include "model/identifier_substitution.h"
#include "model/line_table.h"

namespace CCodeGenerator {

using TokenIterator = std::vector<Token>::const_iterator;
// Tokens kept elsewhere: the template's tokens of a file, which every construct
// of that file views rather than copies.
using TokenSpan = std::span<const Token>;

inline TokenSpan tokenSpan(TokenIterator first, TokenIterator last) {
  return TokenSpan(first, last);
}

// The C text of the tokens: without directive lists, developer comments and
// tokens marked omitFromOutput, and without the layout their removal would
// leave dangling; three-slash comments written with two slashes, identifiers
// replaced by the first matching substitution, except member names (right
// after `.` or `->`); a replacement that starts with `&` or `*` is put in
// parentheses before a postfix operator.  `out` is cleared first.
void writeTokens(TokenSpan tokens, const SubstitutionList& substitutions, std::string& out);
// The same text appended to `out`; what `out` held before is left alone and
// takes no part in the text (a `*` before it does not cancel a `&`).
void appendTokens(TokenSpan tokens, const SubstitutionList& substitutions, std::string& out);
void writeTokens(TokenSpan tokens, std::string& out);

// The text that appendTokens writes for a range of tokens, worked out once
// for a range that is written again and again with other substitutions (the
// code of a directive, the body of an inline template): the text as it is,
// and where in it the identifiers stand that a substitution may replace.
class CompiledTokens {
 public:
  CompiledTokens() = default;
  explicit CompiledTokens(TokenSpan tokens);

  // Whether this was made from exactly `tokens`.
  bool madeFrom(TokenSpan tokens) const {
    return tokens.data() == source_.data() && tokens.size() == source_.size();
  }
  // appendTokens(tokens, substitutions, out) for the tokens it was made from.
  void append(const SubstitutionList& substitutions, std::string& out) const;

 private:
  // An identifier that a substitution may replace: not a member name.
  struct Identifier {
    uint32_t start;  // in text_
    uint32_t size;
    bool beforePostfix;  // a postfix operator (`->`, `.`, `[`, `(`, `++`, `--`) follows
  };
  TokenSpan source_;
  std::string text_;
  std::vector<Identifier> identifiers_;
};
void writeTokens(TokenIterator first, TokenIterator last, std::string& out);

// The template's line of each line of the text that writeTokens writes for
// `tokens`, whose positions `lines` gives: the line of the text where the
// written line's first character stands.  Substitutions change no line.
std::vector<int32_t> writtenLines(TokenSpan tokens, const LineTable& lines);

}  // namespace CCodeGenerator
