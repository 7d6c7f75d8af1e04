#include "model/token.h"

namespace CCodeGenerator {
namespace {

struct TokenKindInfo {
  const char* displayName;
  const char* keyword;  // nullptr unless the kind is a keyword
};

// Indexed by the numeric value of TokenKind.
constexpr TokenKindInfo kTokenTable[kTokenKindCount] = {
    {"a statement", nullptr},            // StatementGroupBegin
    {"a comment", nullptr},              // Comment
    {"a C style comment", nullptr},      // CStyleComment
    {"a developer comment", nullptr},    // DeveloperComment
    {"for", "for"},                      // KeywordFor
    {"if", "if"},                        // KeywordIf
    {"{", nullptr},                      // LeftBrace
    {"return", "return"},                // KeywordReturn
    {"';'", nullptr},                    // Semicolon
    {"an increment operator", nullptr},  // IncrementGroupBegin
    {"++", nullptr},                     // Increment
    {"--", nullptr},                     // Decrement
    {"an increment operator", nullptr},  // IncrementGroupEnd
    {"an expression", nullptr},          // ExpressionGroupBegin
    {"a character literal", nullptr},    // CharacterLiteral
    {"a real number", nullptr},          // RealNumber
    {"an identifier", nullptr},          // Identifier
    {"an integer", nullptr},             // Integer
    {"(", nullptr},                      // LeftParen
    {"an operator", nullptr},            // OperatorGroupBegin
    {"+", nullptr},                      // Plus
    {"&", nullptr},                      // Ampersand
    {"|", nullptr},                      // Pipe
    {"&&", nullptr},                     // LogicalAnd
    {"||", nullptr},                     // LogicalOr
    {"/", nullptr},                      // Slash
    {">", nullptr},                      // Greater
    {">=", nullptr},                     // GreaterEqual
    {"==", nullptr},                     // EqualEqual
    {"!=", nullptr},                     // NotEqual
    {"<", nullptr},                      // Less
    {"<=", nullptr},                     // LessEqual
    {"%", nullptr},                      // Percent
    {"*", nullptr},                      // Star
    {"!", nullptr},                      // Not
    {"-", nullptr},                      // Minus
    {"an operator", nullptr},            // OperatorGroupEnd
    {"a string literal", nullptr},       // StringLiteral
    {"an expression", nullptr},          // ExpressionGroupEnd
    {"a statement", nullptr},            // StatementGroupEnd
    {"an assignment", nullptr},          // AssignmentGroupBegin
    {"=", nullptr},                      // Assign
    {"+=", nullptr},                     // PlusAssign
    {"&=", nullptr},                     // AndAssign
    {"|=", nullptr},                     // OrAssign
    {"/=", nullptr},                     // DivideAssign
    {"%=", nullptr},                     // ModuloAssign
    {"*=", nullptr},                     // MultiplyAssign
    {"-=", nullptr},                     // MinusAssign
    {"an assignment", nullptr},          // AssignmentGroupEnd
    {"}", nullptr},                      // RightBrace
    {"]", nullptr},                      // RightBracket
    {")", nullptr},                      // RightParen
    {"':'", nullptr},                    // Colon
    {"'?'", nullptr},                    // Question
    {"'#'", nullptr},                    // Hash
    {"##", nullptr},                     // HashHash
    {"','", nullptr},                    // Comma
    {"else", "else"},                    // KeywordElse
    {"end of input", nullptr},           // EndOfInput
    {"goto", "goto"},                    // KeywordGoto
    {"a tab", nullptr},                  // Tab
    {"a linebreak", nullptr},            // LineBreak
    {"whitespace", nullptr},             // Whitespace
    {"line continuation", nullptr},      // LineContinuation
    {"[", nullptr},                      // LeftBracket
    {"'.'", nullptr},                    // Dot
    {"typedef", "typedef"},              // KeywordTypedef
    {"static", "static"},                // KeywordStatic
    {"extern", "extern"},                // KeywordExtern
    {"struct", "struct"},                // KeywordStruct
    {"enum", "enum"},                    // KeywordEnum
    {"const", "const"},                  // KeywordConst
    {"template", "template"},            // KeywordTemplate
    {"inline", "inline"},                // KeywordInline
    {"utility", "utility"},              // KeywordUtility
    {"start directive", nullptr},        // StartDirective
    {"end directive", nullptr},          // EndDirective
    {"^", nullptr},                      // Caret
    {"^=", nullptr},                     // CaretAssign
    {"~", nullptr},                      // Tilde
};

const TokenKindInfo& infoFor(TokenKind kind) {
  const auto index = static_cast<int>(kind);
  // Out-of-range values can only come from a cast; report them as end of input
  // rather than reading past the table.
  if (index < 0 || index >= kTokenKindCount)
    return kTokenTable[static_cast<int>(TokenKind::EndOfInput)];
  return kTokenTable[index];
}

constexpr KeywordTable makeKeywordTable() {
  KeywordTable table;
  for (int value = 0; value < kTokenKindCount; ++value) {
    const char* keyword = kTokenTable[value].keyword;
    if (keyword == nullptr)
      continue;
    KeywordTable::Entry* slot = table.byLetter[keyword[0] - 'a'];
    while (!slot->spelling.empty())
      ++slot;
    *slot = {keyword, static_cast<TokenKind>(value)};
  }
  return table;
}

}  // namespace

constinit const KeywordTable kKeywordTable = makeKeywordTable();

const char* tokenDisplayName(TokenKind kind) {
  return infoFor(kind).displayName;
}

}  // namespace CCodeGenerator
