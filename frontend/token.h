// Token kinds and the token record produced by the template scanner.
#pragma once

#include <cstdint>
#include <string>

namespace CCodeGenerator {

// Every kind the scanner can produce, plus the group markers that exist only so
// that diagnostics can name a whole group ("expected an expression").  The
// numeric values are fixed: they are part of the template language's contract.
enum class TokenKind : int32_t {
  StatementGroupBegin = 0,
  Comment = 1,
  CStyleComment = 2,
  DeveloperComment = 3,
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
};

// Number of entries in the token table (values 0 .. kTokenKindCount - 1).
inline constexpr int kTokenKindCount = 78;

// The name used in diagnostics, e.g. "a string literal" or "';'".
const char* tokenDisplayName(TokenKind kind);

// The keyword spelling for keyword kinds ("static"), nullptr for all others.
const char* tokenKeywordText(TokenKind kind);

// Whitespace, tabs, line breaks, the three comment kinds and line continuations:
// everything the parser steps over when it looks for the next significant token.
bool isLayoutToken(TokenKind kind);

struct Token {
  TokenKind kind = TokenKind::EndOfInput;
  std::string fileName;  // as passed to the scanner; empty for directive values
  std::string text;      // exact characters, empty for EndOfInput
  int32_t line = 1;
  int32_t column = 1;
  uint32_t startOffset = 0;
  uint32_t endOffset = 0;
  bool omitFromOutput = false;  // set by the parser on template-only words
};

}  // namespace CCodeGenerator
