#include "model/template.h"

#include <utility>

#include "model/token_writer.h"

namespace CCodeGenerator {

Template::Template(std::string path) : path_(std::move(path)) {}

Template::~Template() = default;

const Directive* Template::directive(std::string_view key) const {
  for (const Directive* directive : directives_.items) {
    if (directive->key == key)
      return directive;
  }
  return nullptr;
}

std::optional<std::string_view> Template::directiveValue(std::string_view key) const {
  if (const Directive* found = directive(key))
    return found->valueText();
  return std::nullopt;
}

const TemplateFunction* Template::templateFunction(std::string_view name) const {
  const auto found = templateFunctionIndex_.find(name);
  return found == templateFunctionIndex_.end() ? nullptr : found->second;
}

const Function* Template::utilityFunction(std::string_view name) const {
  const auto found = utilityFunctionIndex_.find(name);
  return found == utilityFunctionIndex_.end() ? nullptr : found->second;
}

std::string Template::prologueText() const {
  // Piece by piece: the layout that writeTokens drops around a token it
  // leaves out is judged within each piece.
  std::string text;
  std::string piece;
  for (const auto& [first, end] : prologuePieces_) {
    writeTokens(tokens_.begin() + first, tokens_.begin() + end, piece);
    text += piece;
  }
  return text;
}

}  // namespace CCodeGenerator
