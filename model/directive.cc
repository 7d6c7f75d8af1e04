#include "model/directive.h"

namespace CCodeGenerator {

Directive::Directive(const std::string& key, TokenSpan valueTokens)
    : key(key), valueTokens(valueTokens), compiledValue_(valueTokens) {}

void Directive::getValueText(std::string& out) const {
  out.clear();
  for (const Token& token : valueTokens) {
    out += token.text;
  }
}

bool Directive::valueTextEquals(std::string_view text) const {
  for (const Token& token : valueTokens) {
    if (text.substr(0, token.text.size()) != token.text.view())
      return false;
    text.remove_prefix(token.text.size());
  }
  return text.empty();
}

void Directive::getSubstitutedValueText(const SubstitutionList& substitutions,
                                        std::string& out) const {
  out.clear();
  appendSubstitutedValueText(substitutions, out);
}

void Directive::appendSubstitutedValueText(const SubstitutionList& substitutions,
                                           std::string& out) const {
  if (compiledValue_.madeFrom(valueTokens)) {
    compiledValue_.append(substitutions, out);
  } else {
    appendTokens(valueTokens, substitutions, out);
  }
}

}  // namespace CCodeGenerator
