#include "model/directive.h"

#include <algorithm>

#include "model/comparators.h"

namespace CCodeGenerator {

Directive::Directive(const std::string& key, TokenIterator first, TokenIterator last)
    : key(key), valueTokens(first, last) {}

bool Directive::hasValueToken(const std::string& text) const {
  return std::any_of(valueTokens.begin(), valueTokens.end(), TokenEqualityComparator(text));
}

void Directive::getValueText(std::string& out) const {
  out.clear();
  for (const Token& token : valueTokens) {
    out += token.text;
  }
}

void Directive::getSubstitutedValueText(const SubstitutionList& substitutions,
                                        std::string& out) const {
  writeTokens(valueTokens.begin(), valueTokens.end(), substitutions, out);
}

}  // namespace CCodeGenerator
