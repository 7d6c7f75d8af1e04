// Tokens of test texts as the template scanner makes them, for the tests of
// the code that reads tokens: the model's constructs and writers meet exactly
// the tokens a template file gives them.
#pragma once

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "frontend/error_manager.h"
#include "frontend/scanner.h"
#include "model/directive.h"
#include "model/line_table.h"
#include "model/token.h"

namespace CCodeGenerator::testing {

// A test text scanned to its end: the text, which the tokens view, and the
// scanner, which keeps the line table that gives their positions.
struct ScannedText {
  explicit ScannedText(const std::string& source) : text(source) {}
  std::string text;
  CCodeGenErrorManager errors;
  Scanner scanner{errors};
};

// Tokens view their texts, as the parser's view the file: every scanned test
// text lives here until the test program ends.
inline std::deque<ScannedText>& scannedTexts() {
  static std::deque<ScannedText> texts;
  return texts;
}

// The tokens of `text`, EndOfInput left out.  A lexical error in a test text
// throws CCodeGenException, as it does for a template file.
inline std::vector<Token> scanTokens(const std::string& text) {
  ScannedText& scanned = scannedTexts().emplace_back(text);
  Scanner& scanner = scanned.scanner;
  scanner.setTextView(scanned.text);
  std::vector<Token> tokens;
  Token token;
  while (true) {
    if (!scanner.scanToken(token)) {
      const ScanError& error = scanner.lastError();
      scanned.errors.reportFatal(error.line, error.column, error.message);
    }
    if (token.kind == TokenKind::EndOfInput)
      return tokens;
    tokens.push_back(token);
  }
}

// The line table of the scanned text that `token` views, its end included;
// null for a token of another text.
inline const LineTable* linesOf(const Token& token) {
  const char* const place = token.text.data();
  for (const ScannedText& scanned : scannedTexts()) {
    const char* const begin = scanned.text.data();
    if (place >= begin && place <= begin + scanned.text.size())
      return &scanned.scanner.lines();
  }
  return nullptr;
}

inline const LineTable* linesOf(const std::vector<Token>& tokens) {
  return tokens.empty() ? nullptr : linesOf(tokens.front());
}

// Constructs view the tokens they are made of, as they view the parser's;
// test tokens given to them live here until the test program ends.
inline const std::vector<Token>& keepTokens(std::vector<Token> tokens) {
  static std::deque<std::vector<Token>> kept;
  return kept.emplace_back(std::move(tokens));
}

// A directive as the parser makes one, over tokens and a text kept here:
// the value's tokens and the text they join to.
inline Directive* newDirective(const std::string& key, const std::string& value) {
  static std::deque<std::string> texts;
  const std::vector<Token>& tokens = keepTokens(scanTokens(value));
  std::string& text = texts.emplace_back();
  for (const Token& token : tokens)
    text += token.text;
  return new Directive(key, tokens, text);
}

}  // namespace CCodeGenerator::testing
