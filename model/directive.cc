#include "model/directive.h"

namespace CCodeGenerator {

Directive::Directive(const std::string& key, TokenSpan valueTokens, std::string_view valueText)
    : key(key),
      valueTokens(valueTokens),
      valueText_(valueText),
      ownCompiledValue_(std::make_unique<const CompiledTokens>(valueTokens)),
      compiledValue_(ownCompiledValue_.get()) {}

Directive::Directive(const std::string& key, TokenSpan valueTokens, std::string_view valueText,
                     const CompiledTokens& compiledValue)
    : key(key), valueTokens(valueTokens), valueText_(valueText), compiledValue_(&compiledValue) {}

void Directive::getSubstitutedValueText(const SubstitutionList& substitutions,
                                        std::string& out) const {
  out.clear();
  appendSubstitutedValueText(substitutions, out);
}

void Directive::appendSubstitutedValueText(const SubstitutionList& substitutions,
                                           std::string& out) const {
  compiledValue_->append(substitutions, out);
}

}  // namespace CCodeGenerator
