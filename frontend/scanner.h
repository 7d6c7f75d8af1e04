// Lossless scanner for template text: every character except a carriage
// return ends up in exactly one token, layout and comments included.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "frontend/error_manager.h"
#include "frontend/token.h"

namespace CCodeGenerator {

class Scanner {
 public:
  explicit Scanner(CCodeGenErrorManager& errors);
  virtual ~Scanner() = default;

  // Loads a template file; a missing or unreadable file is a fatal diagnostic.
  void openFile(const std::string& fileName);
  // Scans `text` from its start (used for directive values).
  void setText(const std::string& text);
  // The next token; EndOfInput for ever once the text is exhausted.
  void nextToken(Token& out);

  // The whole text read by openFile or given to setText.
  const std::string& text() const { return text_; }

 private:
  bool atEnd() const { return current_ >= text_.size(); }
  // The character `ahead` places after the current one, or '\0' past the end.
  char peek(size_t ahead = 0) const;
  size_t remaining() const { return text_.size() - current_; }
  [[noreturn]] void fatalHere(const char* message);

  TokenKind scanSlash();
  TokenKind scanCStyleComment();
  TokenKind scanLineComment(TokenKind kind);
  TokenKind scanQuoted(char quote, TokenKind kind, const char* invalidMessage);
  TokenKind scanNumber();
  TokenKind scanIdentifier();
  // Consumes `second` if it is the current character.
  bool accept(char second);

  std::map<std::string, TokenKind> keywordTable_;
  CCodeGenErrorManager& errors_;
  std::string fileName_;
  int32_t line_ = 1;
  int32_t column_ = 1;
  std::string text_;
  size_t start_ = 0;
  size_t current_ = 0;
  // Line breaks inside the token being scanned and the offset after the last
  // of them; only C style comments move the line counter this way.
  int32_t pendingLines_ = 0;
  size_t lastLineStart_ = 0;
};

}  // namespace CCodeGenerator
