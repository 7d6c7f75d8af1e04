#include "model/token.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "frontend/error_manager.h"
#include "frontend/scanner.h"

namespace CCodeGenerator {
namespace {

struct TokenTableRow {
  TokenKind kind;
  const char* displayName;
  const char* keyword;  // nullptr unless the kind is a keyword
};

// The whole table in value order: row i must be the kind with value i.
const TokenTableRow kTokenTable[] = {
    {TokenKind::StatementGroupBegin, "a statement", nullptr},
    {TokenKind::Comment, "a comment", nullptr},
    {TokenKind::CStyleComment, "a C style comment", nullptr},
    {TokenKind::DeveloperComment, "a developer comment", nullptr},
    {TokenKind::KeywordFor, "for", "for"},
    {TokenKind::KeywordIf, "if", "if"},
    {TokenKind::LeftBrace, "{", nullptr},
    {TokenKind::KeywordReturn, "return", "return"},
    {TokenKind::Semicolon, "';'", nullptr},
    {TokenKind::IncrementGroupBegin, "an increment operator", nullptr},
    {TokenKind::Increment, "++", nullptr},
    {TokenKind::Decrement, "--", nullptr},
    {TokenKind::IncrementGroupEnd, "an increment operator", nullptr},
    {TokenKind::ExpressionGroupBegin, "an expression", nullptr},
    {TokenKind::CharacterLiteral, "a character literal", nullptr},
    {TokenKind::RealNumber, "a real number", nullptr},
    {TokenKind::Identifier, "an identifier", nullptr},
    {TokenKind::Integer, "an integer", nullptr},
    {TokenKind::LeftParen, "(", nullptr},
    {TokenKind::OperatorGroupBegin, "an operator", nullptr},
    {TokenKind::Plus, "+", nullptr},
    {TokenKind::Ampersand, "&", nullptr},
    {TokenKind::Pipe, "|", nullptr},
    {TokenKind::LogicalAnd, "&&", nullptr},
    {TokenKind::LogicalOr, "||", nullptr},
    {TokenKind::Slash, "/", nullptr},
    {TokenKind::Greater, ">", nullptr},
    {TokenKind::GreaterEqual, ">=", nullptr},
    {TokenKind::EqualEqual, "==", nullptr},
    {TokenKind::NotEqual, "!=", nullptr},
    {TokenKind::Less, "<", nullptr},
    {TokenKind::LessEqual, "<=", nullptr},
    {TokenKind::Percent, "%", nullptr},
    {TokenKind::Star, "*", nullptr},
    {TokenKind::Not, "!", nullptr},
    {TokenKind::Minus, "-", nullptr},
    {TokenKind::OperatorGroupEnd, "an operator", nullptr},
    {TokenKind::StringLiteral, "a string literal", nullptr},
    {TokenKind::ExpressionGroupEnd, "an expression", nullptr},
    {TokenKind::StatementGroupEnd, "a statement", nullptr},
    {TokenKind::AssignmentGroupBegin, "an assignment", nullptr},
    {TokenKind::Assign, "=", nullptr},
    {TokenKind::PlusAssign, "+=", nullptr},
    {TokenKind::AndAssign, "&=", nullptr},
    {TokenKind::OrAssign, "|=", nullptr},
    {TokenKind::DivideAssign, "/=", nullptr},
    {TokenKind::ModuloAssign, "%=", nullptr},
    {TokenKind::MultiplyAssign, "*=", nullptr},
    {TokenKind::MinusAssign, "-=", nullptr},
    {TokenKind::AssignmentGroupEnd, "an assignment", nullptr},
    {TokenKind::RightBrace, "}", nullptr},
    {TokenKind::RightBracket, "]", nullptr},
    {TokenKind::RightParen, ")", nullptr},
    {TokenKind::Colon, "':'", nullptr},
    {TokenKind::Question, "'?'", nullptr},
    {TokenKind::Hash, "'#'", nullptr},
    {TokenKind::HashHash, "##", nullptr},
    {TokenKind::Comma, "','", nullptr},
    {TokenKind::KeywordElse, "else", "else"},
    {TokenKind::EndOfInput, "end of input", nullptr},
    {TokenKind::KeywordGoto, "goto", "goto"},
    {TokenKind::Tab, "a tab", nullptr},
    {TokenKind::LineBreak, "a linebreak", nullptr},
    {TokenKind::Whitespace, "whitespace", nullptr},
    {TokenKind::LineContinuation, "line continuation", nullptr},
    {TokenKind::LeftBracket, "[", nullptr},
    {TokenKind::Dot, "'.'", nullptr},
    {TokenKind::KeywordTypedef, "typedef", "typedef"},
    {TokenKind::KeywordStatic, "static", "static"},
    {TokenKind::KeywordExtern, "extern", "extern"},
    {TokenKind::KeywordStruct, "struct", "struct"},
    {TokenKind::KeywordEnum, "enum", "enum"},
    {TokenKind::KeywordConst, "const", "const"},
    {TokenKind::KeywordTemplate, "template", "template"},
    {TokenKind::KeywordInline, "inline", "inline"},
    {TokenKind::KeywordUtility, "utility", "utility"},
    {TokenKind::StartDirective, "start directive", nullptr},
    {TokenKind::EndDirective, "end directive", nullptr},
};

TEST(TokenTable, EveryValueHasItsDisplayNameAndKeywordFlag) {
  ASSERT_EQ(std::size(kTokenTable), 78u);
  ASSERT_EQ(kTokenKindCount, 78);
  for (size_t value = 0; value < std::size(kTokenTable); ++value) {
    const TokenTableRow& row = kTokenTable[value];
    SCOPED_TRACE("value " + std::to_string(value));
    EXPECT_EQ(static_cast<size_t>(row.kind), value);
    EXPECT_EQ(std::string(tokenDisplayName(row.kind)), row.displayName);
    const char* keyword = tokenKeywordText(row.kind);
    EXPECT_EQ(keyword == nullptr ? std::string("-") : keyword,
              row.keyword == nullptr ? std::string("-") : row.keyword);
  }
}

// The keyword flag is what the scanner's keyword table is built from: each
// keyword's spelling scans as its kind, and only in exactly that spelling.
TEST(TokenTable, KeywordsScanAsTheirKindsAndOnlyInLowerCase) {
  int keywords = 0;
  for (const TokenTableRow& row : kTokenTable) {
    if (row.keyword == nullptr)
      continue;
    ++keywords;
    CCodeGenErrorManager errors;
    Scanner scanner(errors);
    std::string capitalised = row.keyword;
    capitalised[0] = static_cast<char>(capitalised[0] - 'a' + 'A');
    scanner.setText(std::string(row.keyword) + " " + capitalised);
    Token token;
    scanner.nextToken(token);
    EXPECT_EQ(token.kind, row.kind) << row.keyword;
    scanner.nextToken(token);
    scanner.nextToken(token);
    EXPECT_EQ(token.kind, TokenKind::Identifier) << capitalised;
  }
  EXPECT_EQ(keywords, 14);
}

TEST(TokenTable, LayoutTokensAreTheBlanksCommentsAndLineContinuations) {
  std::string layout;
  for (const TokenTableRow& row : kTokenTable) {
    if (isLayoutToken(row.kind))
      layout += std::string(row.displayName) + "; ";
  }
  EXPECT_EQ(layout,
            "a comment; a C style comment; a developer comment; a tab; a linebreak; whitespace; "
            "line continuation; ");
}

}  // namespace
}  // namespace CCodeGenerator
