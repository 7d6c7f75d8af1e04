// An open template file: its text, the template check of that text, the
// last template that parsed, and what the language server answers about a
// place in it: completion of directive keys and of the values that name a
// parameter, hover, definition, and the file's functions.
#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "frontend/template_check.h"
#include "host/lsp/text_document.h"
#include "model/template.h"
#include "model/token.h"

namespace OrvekHost {

class TemplateDocument {
 public:
  explicit TemplateDocument(TextDocument document);
  // The tokens view the text, which stays where it is.
  TemplateDocument(const TemplateDocument&) = delete;
  TemplateDocument& operator=(const TemplateDocument&) = delete;

  // Takes the editor's new text and checks it.
  void update(std::string text, int64_t version);

  const TextDocument& document() const { return document_; }
  // The last template of this document that parsed, which the features
  // read while the text has errors; null if none has.
  const CCodeGenerator::Template* lastParsed() const { return lastParsed_.get(); }
  const TextDocument& lastParsedText() const { return lastParsedText_; }

  // The records of `check --format=json` as the protocol's diagnostics.
  nlohmann::json diagnostics() const;
  // The answers of the requests at the byte offset `offset`: a list of
  // completion items, a hover or null, a list of locations, the symbols.
  nlohmann::json completion(size_t offset) const;
  nlohmann::json hover(size_t offset) const;
  nlohmann::json definition(size_t offset) const;
  nlohmann::json symbols() const;

 private:
  void check();
  // The index of the token of the current text that holds `offset`, or
  // tokens_.size().
  size_t tokenAt(size_t offset) const;
  size_t offsetOf(const CCodeGenerator::Token& token) const;
  // The function of the last parsed template whose text holds the token of
  // the current text at `index`: the one whose name stands before the
  // parameter list or body that holds it.
  const CCodeGenerator::TemplateFunction* enclosingFunction(size_t index) const;

  TextDocument document_;
  CCodeGenerator::TemplateCheckResult check_;
  std::unique_ptr<const CCodeGenerator::Template> lastParsed_;
  TextDocument lastParsedText_;
  // The current text's tokens up to its first lexical error, which views it.
  std::vector<CCodeGenerator::Token> tokens_;
  size_t scannedEnd_ = 0;  // where the tokens end
};

}  // namespace OrvekHost
