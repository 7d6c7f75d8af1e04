// Lossless scanner for template text: every character except a carriage
// return ends up in exactly one token, layout and comments included.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/error_manager.h"
#include "model/line_table.h"
#include "model/token.h"

namespace CCodeGenerator {

// The text of a file the scanner read and the table of its lines, handed
// over to whoever keeps the tokens, which view the text.
struct ScannedText {
  std::unique_ptr<char[]> text;
  LineTable lines;
};

// Where scanning stopped at a lexical error, and why.
struct ScanError {
  int32_t line = 0;
  int32_t column = 0;
  const char* message = "";
};

class Scanner {
 public:
  explicit Scanner(CCodeGenErrorManager& errors);
  virtual ~Scanner() = default;
  Scanner(const Scanner&) = delete;
  Scanner& operator=(const Scanner&) = delete;

  // Loads a template file in one read; a missing or unreadable file is a
  // fatal diagnostic.  The scanner keeps the text, which the tokens view.
  void openFile(const std::string& fileName);
  // The same for the text of a file that `fileName` names, as an editor
  // holds it before it is saved; the scanner keeps a copy.
  void openText(const std::string& fileName, std::string_view text);
  // Scans `text` from its start without copying it: the caller keeps the
  // characters alive for as long as the tokens are used.
  void setTextView(std::string_view text);
  // Hands over the text of openFile and the table of the lines scanned so
  // far; the scanner goes on with an empty text.
  ScannedText releaseText();

  // The next token; EndOfInput for ever once the text is exhausted.  False
  // at a lexical error, which lastError() then describes; `out` is
  // unspecified after an error.
  bool scanToken(Token& out);
  const ScanError& lastError() const { return error_; }
  // Appends the tokens from here to EndOfInput, that one included, and
  // returns true; or those up to a lexical error, and returns false.
  bool scanAll(std::vector<Token>& out);

  // Where the lines of the text scanned so far start.
  const LineTable& lines() const { return lines_; }
  // The line and column of a token scanned from the current text.
  TextPosition positionOf(const Token& token) const { return lines_.positionOf(token); }

 private:
  size_t remaining() const { return static_cast<size_t>(end_ - current_); }
  // The character `ahead` places after the current one, or '\0' past the end.
  char peek(size_t ahead = 0) const { return ahead < remaining() ? current_[ahead] : '\0'; }
  // scanToken's work, inlined into the loops over a whole text.
  [[gnu::always_inline]] inline bool scanNext(Token& out);
  bool fail(int32_t line, int32_t column, const char* message);
  // An error at the start of the token being scanned.
  bool failHere(const char* message);
  // A lexical error at `place`, a character of the token being scanned.
  bool failAt(const char* place, const char* message);

  bool scanSlash(TokenKind& kind);
  bool scanCStyleComment(TokenKind& kind);
  bool scanLineComment(TokenKind kind);
  bool scanQuoted(char quote, const char* invalidMessage);
  bool scanNumber(TokenKind& kind);
  // Consumes `second` if it is the current character.
  bool accept(char second) {
    if (current_ == end_ || *current_ != second)
      return false;
    ++current_;
    return true;
  }

  CCodeGenErrorManager& errors_;
  std::unique_ptr<char[]> ownedText_;  // the text of openFile
  std::string_view text_;
  const char* current_ = nullptr;
  const char* end_ = nullptr;
  const char* tokenStart_ = nullptr;
  // Line breaks inside the token being scanned; only C style comments have
  // them.
  int32_t pendingLines_ = 0;
  LineTable lines_;
  ScanError error_;
};

}  // namespace CCodeGenerator
