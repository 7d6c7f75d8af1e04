#include "frontend/scanner.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

#include "platform/regular_file.h"

namespace CCodeGenerator {
namespace {

constexpr bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
constexpr bool isIdentifierStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// Letters, digits and '_', by byte: one load per character of a name.
constexpr std::array<bool, 256> kIdentifierPart = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c)
    table[static_cast<size_t>(c)] =
        isIdentifierStart(static_cast<char>(c)) || isDigit(static_cast<char>(c));
  return table;
}();

bool isIdentifierPart(char c) {
  return kIdentifierPart[static_cast<unsigned char>(c)];
}

// Turns every CR LF pair of the `size` bytes at `begin` into one LF, in
// place, which is what a text-mode read gives on the platforms that have
// one; the new size.  Most files have no carriage return at all.
size_t joinCrLf(char* const begin, size_t size) {
  char* write = static_cast<char*>(std::memchr(begin, '\r', size));
  if (write == nullptr)
    return size;
  const char* read = write;
  const char* const end = begin + size;
  while (read < end) {
    if (*read == '\r' && read + 1 < end && read[1] == '\n') {
      ++read;
      continue;
    }
    *write++ = *read++;
  }
  return static_cast<size_t>(write - begin);
}

// Reads the file as bytes in one go and joins its CR LF pairs.  The buffer
// is not cleared first: the read writes every byte that is kept.
bool readTextFile(RegularFile& file, std::unique_ptr<char[]>& out, size_t& size) {
  const auto capacity = static_cast<size_t>(file.size()) + 1;
  out = std::make_unique_for_overwrite<char[]>(capacity);
  size = 0;
  // A file that grows meanwhile is read at the size it had.
  while (size + 1 < capacity) {
    const ssize_t count = ::read(file.descriptor(), out.get() + size, capacity - 1 - size);
    if (count < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    if (count == 0)
      break;
    size += static_cast<size_t>(count);
  }
  size = joinCrLf(out.get(), size);
  return true;
}

// The UTF-8 byte order mark that editors on some systems put first, which
// compilers skip: it is no character of the template.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

Scanner::Scanner(CCodeGenErrorManager& errors) : errors_(errors) {
  setTextView({});
}

void Scanner::openFile(const std::string& fileName) {
  errors_.setFileName(fileName);
  struct stat attributes {};
  if (::stat(fileName.c_str(), &attributes) != 0) {
    errors_.reportUnreadableFile("couldn't find input file: " + fileName);
  }
  // A folder has attributes but no text; treat it as a file that cannot be
  // opened.  A FIFO or a device is refused without waiting for a writer,
  // and a file above the size limit is not read.
  std::unique_ptr<char[]> text;
  size_t size = 0;
  RegularFile file(fileName);
  if (file.error() == EFBIG || file.error() == EINVAL)
    errors_.reportUnreadableFile("unable to open file: " + file.reason());
  if (!file.isOpen() || !readTextFile(file, text, size)) {
    errors_.reportUnreadableFile("unable to open file");
  }
  ownedText_ = std::move(text);
  std::string_view view(ownedText_.get(), size);
  if (view.starts_with(kByteOrderMark))
    view.remove_prefix(kByteOrderMark.size());
  setTextView(view);
}

void Scanner::openText(const std::string& fileName, std::string_view text) {
  errors_.setFileName(fileName);
  // One byte more, as a file's read has, so that an empty text has storage.
  std::unique_ptr<char[]> copy = std::make_unique_for_overwrite<char[]>(text.size() + 1);
  std::memcpy(copy.get(), text.data(), text.size());
  const size_t size = joinCrLf(copy.get(), text.size());
  ownedText_ = std::move(copy);
  setTextView(std::string_view(ownedText_.get(), size));
}

ScannedText Scanner::releaseText() {
  ScannedText released{std::move(ownedText_), std::move(lines_)};
  setTextView({});
  return released;
}

void Scanner::setTextView(std::string_view text) {
  // An empty view may have no characters at all; tokens always point somewhere.
  text_ = text.data() != nullptr ? text : std::string_view("", 0);
  current_ = text_.data();
  end_ = current_ + text_.size();
  tokenStart_ = current_;
  lines_.reset(text_);
}

bool Scanner::fail(int32_t line, int32_t column, const char* message) {
  error_ = {line, column, message};
  return false;
}

bool Scanner::failHere(const char* message) {
  const TextPosition start = lines_.positionOf(tokenStart_);
  return fail(start.line, start.column, message);
}

bool Scanner::failAt(const char* place, const char* message) {
  const TextPosition position = lines_.positionOf(place);
  return fail(position.line, position.column, message);
}

// A NUL byte would cut the generated text where a host takes it as a C
// string, so only a comment that stays behind may hold one.
constexpr const char* kNulInComment = "a NUL byte in a comment that reaches the generated code";
constexpr const char* kNulInLiteral = "a NUL byte in a literal";

bool Scanner::scanToken(Token& out) {
  return scanNext(out);
}

bool Scanner::scanAll(std::vector<Token>& out) {
  // One pass: room for one token per two bytes is reserved first, more than
  // templates take (about one per three), and only the part written is ever
  // touched; a text of denser tokens makes the vector grow as any does.
  out.reserve(out.size() + remaining() / 2 + 1);
  Token token;
  while (scanNext(token)) {
    out.push_back(token);
    if (token.kind == TokenKind::EndOfInput)
      return true;
  }
  return false;
}

// The hot cases work on a local copy of the position, which the compiler
// keeps in a register; the rarer ones (comments, literals, numbers) go through
// the members.
inline bool Scanner::scanNext(Token& out) {
  const char* p = current_;
  const char* const end = end_;
  while (p != end && *p == '\r') {
    lines_.addSkippedCarriageReturn(p);
    ++p;
  }
  const char* const start = p;
  tokenStart_ = start;
  // Consumes `second` if it is the next character.
  const auto accept = [&p, end](char second) {
    if (p == end || *p != second)
      return false;
    ++p;
    return true;
  };
  // Hands the position to a member function and takes it back.
  const auto viaMembers = [this, &p](auto scan) {
    current_ = p;
    const bool ok = scan();
    p = current_;
    return ok;
  };

  TokenKind kind = TokenKind::EndOfInput;
  bool ok = true;
  if (p != end) {
    const char c = *p++;
    switch (c) {
      case '\t':
        kind = TokenKind::Tab;
        break;
      case '\n':
        kind = TokenKind::LineBreak;
        lines_.addLineStart(p);
        break;
      case ' ':
        while (p != end && *p == ' ')
          ++p;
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
      case '^':
        kind = accept('=') ? TokenKind::CaretAssign : TokenKind::Caret;
        break;
      case '~':
        kind = TokenKind::Tilde;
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
        if (end - p >= 3 && std::memcmp(p, "]*/", 3) == 0) {
          p += 3;
          kind = TokenKind::EndDirective;
        } else {
          kind = TokenKind::RightBracket;
        }
        break;
      case '/':
        ok = viaMembers([&] { return scanSlash(kind); });
        break;
      case '"':
        kind = TokenKind::StringLiteral;
        ok = viaMembers([&] { return scanQuoted('"', "invalid string literal"); });
        break;
      case '\'':
        kind = TokenKind::CharacterLiteral;
        ok = viaMembers([&] { return scanQuoted('\'', "invalid character literal"); });
        break;
      default:
        if (isDigit(c)) {
          ok = viaMembers([&] { return scanNumber(kind); });
        } else if (isIdentifierStart(c)) {
          while (p != end && isIdentifierPart(*p))
            ++p;
          kind = identifierKind(std::string_view(start, static_cast<size_t>(p - start)));
        } else {
          ok = failHere("invalid character");
        }
        break;
    }
  }
  current_ = p;
  if (!ok)
    return false;

  out.kind = kind;
  out.text = std::string_view(start, static_cast<size_t>(p - start));
  out.omitFromOutput = false;
  return true;
}

// '/' has been consumed.
bool Scanner::scanSlash(TokenKind& kind) {
  if (accept('=')) {
    kind = TokenKind::DivideAssign;
    return true;
  }
  if (remaining() >= 3 && std::memcmp(current_, "*[[", 3) == 0) {
    current_ += 3;
    kind = TokenKind::StartDirective;
    return true;
  }
  if (peek() == '*')
    return scanCStyleComment(kind);
  if (remaining() >= 2 && peek() == '/') {
    kind = peek(1) == '/' ? TokenKind::Comment : TokenKind::DeveloperComment;
    return scanLineComment(kind);
  }
  kind = TokenKind::Slash;
  return true;
}

// '/' has been consumed and '*' is current; the comment ends at the first "*/"
// after the opening star.
bool Scanner::scanCStyleComment(TokenKind& kind) {
  ++current_;
  pendingLines_ = 0;
  while (true) {
    if (current_ == end_) {
      const TextPosition start = lines_.positionOf(tokenStart_);
      return fail(start.line + pendingLines_, pendingLines_ > 0 ? 1 : start.column,
                  "unexpected end of file");
    }
    const char c = *current_++;
    if (c == '\n') {
      ++pendingLines_;
      lines_.addLineStart(current_);
    } else if (c == '\0') {
      return failAt(current_ - 1, kNulInComment);
    } else if (c == '*' && peek() == '/') {
      ++current_;
      kind = TokenKind::CStyleComment;
      return true;
    }
  }
}

// Runs up to, not including, the next line feed.  A "///" comment reaches
// the generated code; a "//" comment stays behind and may hold anything.
bool Scanner::scanLineComment(TokenKind kind) {
  const void* lineFeed = std::memchr(current_, '\n', remaining());
  const char* const lineEnd = lineFeed != nullptr ? static_cast<const char*>(lineFeed) : end_;
  if (kind == TokenKind::Comment) {
    const void* nul = std::memchr(current_, '\0', static_cast<size_t>(lineEnd - current_));
    if (nul != nullptr)
      return failAt(static_cast<const char*>(nul), kNulInComment);
  }
  current_ = lineEnd;
  return true;
}

// The opening quote has been consumed.  A backslash takes the next character
// into the literal whatever it is; a raw line feed is an error.
bool Scanner::scanQuoted(char quote, const char* invalidMessage) {
  while (true) {
    if (current_ == end_)
      return failHere("unexpected end of file");
    const char c = *current_++;
    if (c == quote)
      return true;
    if (c == '\n')
      return failHere(invalidMessage);
    if (c == '\0')
      return failAt(current_ - 1, kNulInLiteral);
    if (c == '\\') {
      if (current_ == end_)
        return failHere("unexpected end of file");
      ++current_;
    }
  }
}

// The first digit has been consumed.
bool Scanner::scanNumber(TokenKind& kind) {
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
    if (current_ == end_)
      return failHere("unexpected end of file");
    if (!isDigit(peek()))
      return failHere("invalid real literal");
    while (isDigit(peek()))
      ++current_;
  }
  kind = real ? TokenKind::RealNumber : TokenKind::Integer;
  return true;
}

}  // namespace CCodeGenerator
