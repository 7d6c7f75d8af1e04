// Token kinds and the token record produced by the template scanner.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace CCodeGenerator {

// Every kind the scanner can produce, plus the group markers that exist only so
// that diagnostics can name a whole group ("expected an expression").  The
// numeric values are fixed: they are part of the template language's contract.
// One byte holds them all, which keeps a token small.
enum class TokenKind : uint8_t {
  StatementGroupBegin = 0,
  Comment = 1,           // `///...`: written to the generated code as `//...`
  CStyleComment = 2,     // `/* ... */`: written as it is
  DeveloperComment = 3,  // `//...`: for the template's author, never written
  KeywordFor = 4,
  KeywordIf = 5,
  LeftBrace = 6,
  KeywordReturn = 7,
  Semicolon = 8,
  IncrementGroupBegin = 9,
  Increment = 10,
  Decrement = 11,
  IncrementGroupEnd = 12,
  ExpressionGroupBegin = 13,
  CharacterLiteral = 14,
  RealNumber = 15,
  Identifier = 16,
  Integer = 17,
  LeftParen = 18,
  OperatorGroupBegin = 19,
  Plus = 20,
  Ampersand = 21,
  Pipe = 22,
  LogicalAnd = 23,
  LogicalOr = 24,
  Slash = 25,
  Greater = 26,
  GreaterEqual = 27,
  EqualEqual = 28,
  NotEqual = 29,
  Less = 30,
  LessEqual = 31,
  Percent = 32,
  Star = 33,
  Not = 34,
  Minus = 35,
  OperatorGroupEnd = 36,
  StringLiteral = 37,
  ExpressionGroupEnd = 38,
  StatementGroupEnd = 39,
  AssignmentGroupBegin = 40,
  Assign = 41,
  PlusAssign = 42,
  AndAssign = 43,
  OrAssign = 44,
  DivideAssign = 45,
  ModuloAssign = 46,
  MultiplyAssign = 47,
  MinusAssign = 48,
  AssignmentGroupEnd = 49,
  RightBrace = 50,
  RightBracket = 51,
  RightParen = 52,
  Colon = 53,
  Question = 54,
  Hash = 55,
  HashHash = 56,
  Comma = 57,
  KeywordElse = 58,
  EndOfInput = 59,
  KeywordGoto = 60,
  Tab = 61,
  LineBreak = 62,
  Whitespace = 63,
  LineContinuation = 64,
  LeftBracket = 65,
  Dot = 66,
  KeywordTypedef = 67,
  KeywordStatic = 68,
  KeywordExtern = 69,
  KeywordStruct = 70,
  KeywordEnum = 71,
  KeywordConst = 72,
  KeywordTemplate = 73,
  KeywordInline = 74,
  KeywordUtility = 75,
  StartDirective = 76,
  EndDirective = 77,
  // Bit-level operators, which C has and templates use: exclusive or and
  // its assignment, and the complement.
  Caret = 78,
  CaretAssign = 79,
  Tilde = 80,
};

// Number of entries in the token table (values 0 .. kTokenKindCount - 1).
inline constexpr int kTokenKindCount = 81;

// The name used in diagnostics, e.g. "a string literal" or "';'".
const char* tokenDisplayName(TokenKind kind);

// Whitespace, tabs, line breaks, the three comment kinds and line continuations:
// everything the parser steps over when it looks for the next significant token.
constexpr bool isLayoutToken(TokenKind kind) {
  switch (kind) {
    case TokenKind::Whitespace:
    case TokenKind::Tab:
    case TokenKind::LineBreak:
    case TokenKind::Comment:
    case TokenKind::CStyleComment:
    case TokenKind::DeveloperComment:
    case TokenKind::LineContinuation:
      return true;
    default:
      return false;
  }
}

// The keywords by the letter they start with: every keyword is lower case and
// each letter starts at most three of them.  One table, built at compile time
// from the keyword column of the token table, serves every scanner.
struct KeywordTable {
  struct Entry {
    std::string_view spelling;
    TokenKind kind = TokenKind::Identifier;
  };
  static constexpr int kPerLetter = 4;
  Entry byLetter[26][kPerLetter] = {};
};
extern const KeywordTable kKeywordTable;

// The kind of an identifier's spelling: a keyword kind, or Identifier.
inline TokenKind identifierKind(std::string_view spelling) {
  const char first = spelling.empty() ? '\0' : spelling[0];
  if (first < 'a' || first > 'z')
    return TokenKind::Identifier;
  for (const KeywordTable::Entry& entry : kKeywordTable.byLetter[first - 'a']) {
    if (entry.spelling.empty())
      break;
    if (entry.spelling.size() == spelling.size() &&
        std::char_traits<char>::compare(entry.spelling.data(), spelling.data(), spelling.size()) ==
            0)
      return entry.kind;
  }
  return TokenKind::Identifier;
}

// The characters of a token: a view of text that outlives the token, the
// template file's text or a directive value, both kept by the template.  It
// reads like a std::string_view and converts to one, and to a std::string for
// callers that keep a copy.  Twelve bytes (pointer and 32-bit length, packed to
// 2-byte alignment), so that a whole token takes 14 rather than 16: a template
// holds about one token for every four bytes of text, and the tokens are most
// of its memory.  x86-64 and 64-bit ARM read the unaligned pointer at full
// speed; elsewhere the compiler reads packed members in pieces.
#pragma pack(push, 2)
class TokenText {
 public:
  static constexpr size_t npos = std::string_view::npos;

  constexpr TokenText() noexcept = default;
  constexpr TokenText(std::string_view text) noexcept
      : data_(text.data()), size_(static_cast<uint32_t>(text.size())) {}
  constexpr TokenText(const char* text) noexcept : TokenText(std::string_view(text)) {}

  constexpr std::string_view view() const noexcept { return {data_, size_}; }
  constexpr operator std::string_view() const noexcept { return view(); }
  operator std::string() const { return std::string(data_, size_); }

  constexpr const char* data() const noexcept { return data_; }
  constexpr size_t size() const noexcept { return size_; }
  constexpr bool empty() const noexcept { return size_ == 0; }
  constexpr const char* begin() const noexcept { return data_; }
  constexpr const char* end() const noexcept { return data_ + size_; }
  constexpr char operator[](size_t index) const noexcept { return data_[index]; }
  constexpr std::string_view substr(size_t position, size_t count = npos) const {
    return view().substr(position, count);
  }

  friend constexpr bool operator==(TokenText a, TokenText b) noexcept {
    return a.view() == b.view();
  }
  friend constexpr bool operator==(TokenText a, std::string_view b) noexcept {
    return a.view() == b;
  }
  friend constexpr bool operator==(TokenText a, const char* b) noexcept {
    return a.view() == std::string_view(b);
  }
  friend bool operator==(TokenText a, const std::string& b) noexcept {
    return a.view() == std::string_view(b);
  }
  friend std::ostream& operator<<(std::ostream& out, TokenText text) { return out << text.view(); }

 private:
  const char* data_ = "";
  uint32_t size_ = 0;
};
#pragma pack(pop)

inline std::string operator+(const std::string& a, TokenText b) {
  std::string joined;
  joined.reserve(a.size() + b.size());
  return joined.append(a).append(b.view());
}
inline std::string operator+(const char* a, TokenText b) {
  return std::string(a) + b;
}

// A token of a template file or of a directive value.  Its text points into
// the scanned text; the file it comes from is named once, by its template,
// and its line and column are found from the place of its text by the
// template's line table (model/line_table.h).
// Packed like its text, for the same reason.
#pragma pack(push, 2)
struct Token {
  TokenText text;  // exact characters, empty for EndOfInput
  TokenKind kind = TokenKind::EndOfInput;
  bool omitFromOutput = false;  // set by the parser on template-only words
};
#pragma pack(pop)
static_assert(sizeof(Token) == 14, "a token takes 14 bytes");

}  // namespace CCodeGenerator
