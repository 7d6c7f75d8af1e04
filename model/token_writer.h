// Turns a range of template tokens back into C text.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "frontend/token.h"
#include "model/identifier_substitution.h"

namespace CCodeGenerator {

using TokenIterator = std::vector<Token>::const_iterator;
// Tokens kept elsewhere: the parser's tokens of a file, which every construct
// of that file views rather than copies.
using TokenSpan = std::span<const Token>;

inline TokenSpan tokenSpan(TokenIterator first, TokenIterator last) {
  return TokenSpan(first, last);
}

// Copies [first, last) into `out` without directive lists, developer comments
// and tokens marked omitFromOutput, and without the layout their removal would
// leave dangling.
void filterTokens(TokenIterator first, TokenIterator last, std::vector<Token>& out);

// The C text of the tokens: filtered, three-slash comments written with two
// slashes, identifiers replaced by the first matching substitution.  `out` is
// cleared first.
void writeTokens(TokenSpan tokens, const SubstitutionList& substitutions, std::string& out);
void writeTokens(TokenSpan tokens, std::string& out);
void writeTokens(TokenIterator first, TokenIterator last, const SubstitutionList& substitutions,
                 std::string& out);
void writeTokens(TokenIterator first, TokenIterator last, std::string& out);

}  // namespace CCodeGenerator
