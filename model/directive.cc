#include "model/directive.h"

namespace CCodeGenerator {
namespace {

std::string joinedTexts(TokenSpan tokens) {
  std::string text;
  for (const Token& token : tokens) {
    text += token.text;
  }
  return text;
}

}  // namespace

Directive::Directive(const std::string& key, TokenIterator first, TokenIterator last)
    : ownedValueTokens_(first, last),
      ownedValueText_(joinedTexts(ownedValueTokens_)),
      key(key),
      valueTokens(ownedValueTokens_),
      valueText_(ownedValueText_),
      compiledValue_(valueTokens) {}

Directive::Directive(const std::string& key, TokenSpan valueTokens, std::string_view valueText)
    : key(key), valueTokens(valueTokens), valueText_(valueText), compiledValue_(valueTokens) {}

bool Directive::hasValueToken(const std::string& text) const {
  for (const Token& token : valueTokens) {
    if (token.text == text)
      return true;
  }
  return false;
}

void Directive::getSubstitutedValueText(const SubstitutionList& substitutions,
                                        std::string& out) const {
  out.clear();
  appendSubstitutedValueText(substitutions, out);
}

void Directive::appendSubstitutedValueText(const SubstitutionList& substitutions,
                                           std::string& out) const {
  compiledValue_.append(substitutions, out);
}

}  // namespace CCodeGenerator
