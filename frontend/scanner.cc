#include "frontend/scanner.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>

namespace CCodeGenerator {
namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isIdentifierStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool isIdentifierPart(char c) {
  return isIdentifierStart(c) || isDigit(c);
}

// Reads the file as bytes and turns every CR LF pair into one LF, which is
// what a text-mode read gives on the platforms that have one.
bool readTextFile(const std::string& fileName, std::string& out) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in)
    return false;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad())
    return false;
  out.clear();
  out.reserve(bytes.size() + 1);
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
      continue;
    out.push_back(bytes[i]);
  }
  return true;
}

}  // namespace

Scanner::Scanner(CCodeGenErrorManager& errors) : errors_(errors) {
  for (int value = 0; value < kTokenKindCount; ++value) {
    const auto kind = static_cast<TokenKind>(value);
    if (const char* keyword = tokenKeywordText(kind))
      keywordTable_.emplace(keyword, kind);
  }
}

void Scanner::openFile(const std::string& fileName) {
  fileName_ = fileName;
  errors_.setFileName(fileName);
  struct stat attributes {};
  if (::stat(fileName.c_str(), &attributes) != 0) {
    errors_.reportFatal("couldn't find input file: " + fileName);
  }
  // A folder has attributes but no text; treat it as a file that cannot be opened.
  std::string text;
  if (S_ISDIR(attributes.st_mode) || !readTextFile(fileName, text)) {
    errors_.reportFatal("unable to open file");
  }
  setText(text);
}

void Scanner::setText(const std::string& text) {
  text_ = text;
  start_ = 0;
  current_ = 0;
  line_ = 1;
  column_ = 1;
}

char Scanner::peek(size_t ahead) const {
  const size_t index = current_ + ahead;
  return index < text_.size() ? text_[index] : '\0';
}

bool Scanner::accept(char second) {
  if (atEnd() || text_[current_] != second)
    return false;
  ++current_;
  return true;
}

void Scanner::fatalHere(const char* message) {
  errors_.reportFatal(line_, column_, message);
}

void Scanner::nextToken(Token& out) {
  while (!atEnd() && text_[current_] == '\r')
    ++current_;
  start_ = current_;
  pendingLines_ = 0;

  TokenKind kind = TokenKind::EndOfInput;
  if (!atEnd()) {
    const char c = text_[current_++];
    switch (c) {
      case '\t':
        kind = TokenKind::Tab;
        break;
      case '\n':
        kind = TokenKind::LineBreak;
        break;
      case ' ':
        while (!atEnd() && text_[current_] == ' ')
          ++current_;
        kind = TokenKind::Whitespace;
        break;
      case '!':
        kind = accept('=') ? TokenKind::NotEqual : TokenKind::Not;
        break;
      case '#':
        kind = accept('#') ? TokenKind::HashHash : TokenKind::Hash;
        break;
      case '%':
        kind = accept('=') ? TokenKind::ModuloAssign : TokenKind::Percent;
        break;
      case '*':
        kind = accept('=') ? TokenKind::MultiplyAssign : TokenKind::Star;
        break;
      case '<':
        kind = accept('=') ? TokenKind::LessEqual : TokenKind::Less;
        break;
      case '>':
        kind = accept('=') ? TokenKind::GreaterEqual : TokenKind::Greater;
        break;
      case '=':
        kind = accept('=') ? TokenKind::EqualEqual : TokenKind::Assign;
        break;
      case '&':
        kind = accept('&')   ? TokenKind::LogicalAnd
               : accept('=') ? TokenKind::AndAssign
                             : TokenKind::Ampersand;
        break;
      case '|':
        kind = accept('|')   ? TokenKind::LogicalOr
               : accept('=') ? TokenKind::OrAssign
                             : TokenKind::Pipe;
        break;
      case '+':
        kind = accept('+')   ? TokenKind::Increment
               : accept('=') ? TokenKind::PlusAssign
                             : TokenKind::Plus;
        break;
      case '-':
        kind = accept('-')   ? TokenKind::Decrement
               : accept('=') ? TokenKind::MinusAssign
                             : TokenKind::Minus;
        break;
      case '(':
        kind = TokenKind::LeftParen;
        break;
      case ')':
        kind = TokenKind::RightParen;
        break;
      case '{':
        kind = TokenKind::LeftBrace;
        break;
      case '}':
        kind = TokenKind::RightBrace;
        break;
      case '[':
        kind = TokenKind::LeftBracket;
        break;
      case ';':
        kind = TokenKind::Semicolon;
        break;
      case ':':
        kind = TokenKind::Colon;
        break;
      case '?':
        kind = TokenKind::Question;
        break;
      case ',':
        kind = TokenKind::Comma;
        break;
      case '.':
        kind = TokenKind::Dot;
        break;
      case '\\':
        kind = TokenKind::LineContinuation;
        break;
      case ']':
        if (remaining() >= 3 && text_.compare(current_, 3, "]*/") == 0) {
          current_ += 3;
          kind = TokenKind::EndDirective;
        } else {
          kind = TokenKind::RightBracket;
        }
        break;
      case '/':
        kind = scanSlash();
        break;
      case '"':
        kind = scanQuoted('"', TokenKind::StringLiteral, "invalid string literal");
        break;
      case '\'':
        kind = scanQuoted('\'', TokenKind::CharacterLiteral, "invalid character literal");
        break;
      default:
        if (isDigit(c)) {
          kind = scanNumber();
        } else if (isIdentifierStart(c)) {
          kind = scanIdentifier();
        } else {
          fatalHere("invalid character");
        }
        break;
    }
  }

  out.kind = kind;
  out.fileName = fileName_;
  out.text = text_.substr(start_, current_ - start_);
  out.line = line_;
  out.column = column_;
  out.startOffset = static_cast<uint32_t>(start_);
  out.endOffset = static_cast<uint32_t>(current_);
  out.omitFromOutput = false;

  if (kind == TokenKind::LineBreak) {
    ++line_;
    column_ = 1;
  } else if (pendingLines_ > 0) {
    line_ += pendingLines_;
    column_ = 1 + static_cast<int32_t>(current_ - lastLineStart_);
  } else {
    column_ += static_cast<int32_t>(current_ - start_);
  }
}

// '/' has been consumed.
TokenKind Scanner::scanSlash() {
  if (accept('='))
    return TokenKind::DivideAssign;
  if (remaining() >= 3 && text_.compare(current_, 3, "*[[") == 0) {
    current_ += 3;
    return TokenKind::StartDirective;
  }
  if (peek() == '*')
    return scanCStyleComment();
  if (remaining() >= 2 && peek() == '/' && peek(1) != '/')
    return scanLineComment(TokenKind::DeveloperComment);
  if (remaining() >= 2 && peek() == '/' && peek(1) == '/')
    return scanLineComment(TokenKind::Comment);
  return TokenKind::Slash;
}

// '/' has been consumed and '*' is current; the comment ends at the first "*/"
// after the opening star.
TokenKind Scanner::scanCStyleComment() {
  ++current_;
  while (true) {
    if (atEnd()) {
      errors_.reportFatal(line_ + pendingLines_, pendingLines_ > 0 ? 1 : column_,
                          "unexpected end of file");
    }
    const char c = text_[current_++];
    if (c == '\n') {
      ++pendingLines_;
      lastLineStart_ = current_;
    } else if (c == '*' && peek() == '/') {
      ++current_;
      return TokenKind::CStyleComment;
    }
  }
}

// Runs up to, not including, the next line feed.
TokenKind Scanner::scanLineComment(TokenKind kind) {
  while (!atEnd() && text_[current_] != '\n')
    ++current_;
  return kind;
}

// The opening quote has been consumed.  A backslash takes the next character
// into the literal whatever it is; a raw line feed is an error.
TokenKind Scanner::scanQuoted(char quote, TokenKind kind, const char* invalidMessage) {
  while (true) {
    if (atEnd())
      fatalHere("unexpected end of file");
    const char c = text_[current_++];
    if (c == quote)
      return kind;
    if (c == '\n')
      fatalHere(invalidMessage);
    if (c == '\\') {
      if (atEnd())
        fatalHere("unexpected end of file");
      ++current_;
    }
  }
}

// The first digit has been consumed.
TokenKind Scanner::scanNumber() {
  bool real = false;
  while (isDigit(peek()))
    ++current_;
  if (peek() == '.') {
    real = true;
    ++current_;
    while (isDigit(peek()))
      ++current_;
  }
  if (peek() == 'e' || peek() == 'E') {
    real = true;
    ++current_;
    if (peek() == '+' || peek() == '-')
      ++current_;
    if (atEnd())
      fatalHere("unexpected end of file");
    if (!isDigit(peek()))
      fatalHere("invalid real literal");
    while (isDigit(peek()))
      ++current_;
  }
  return real ? TokenKind::RealNumber : TokenKind::Integer;
}

// The first character has been consumed.
TokenKind Scanner::scanIdentifier() {
  while (!atEnd() && isIdentifierPart(text_[current_]))
    ++current_;
  const auto keyword = keywordTable_.find(text_.substr(start_, current_ - start_));
  return keyword != keywordTable_.end() ? keyword->second : TokenKind::Identifier;
}

}  // namespace CCodeGenerator
