#include "model/token.h"

#include <gtest/gtest.h>

#include <string>

#include "frontend/error_manager.h"
#include "frontend/scanner.h"

namespace CCodeGenerator {
namespace {

// Display names reach the diagnostics ("expected ',' or end directive"): some
// punctuation is quoted and some is not, and a group's two markers share the
// group's name.
TEST(TokenTable, DisplayNamesAsDiagnosticsWriteThem) {
  const struct {
    TokenKind kind;
    const char* displayName;
  } cases[] = {
      {TokenKind::Semicolon, "';'"},
      {TokenKind::Comma, "','"},
      {TokenKind::Dot, "'.'"},
      {TokenKind::LeftBrace, "{"},
      {TokenKind::RightParen, ")"},
      {TokenKind::HashHash, "##"},
      {TokenKind::StringLiteral, "a string literal"},
      {TokenKind::EndDirective, "end directive"},
      {TokenKind::EndOfInput, "end of input"},
      {TokenKind::KeywordUtility, "utility"},
      {TokenKind::StatementGroupBegin, "a statement"},
      {TokenKind::StatementGroupEnd, "a statement"},
      {TokenKind::IncrementGroupEnd, "an increment operator"},
      {TokenKind::ExpressionGroupEnd, "an expression"},
      {TokenKind::OperatorGroupEnd, "an operator"},
      {TokenKind::AssignmentGroupEnd, "an assignment"},
  };
  for (const auto& testCase : cases) {
    // The conversion to std::string makes this compare characters; two plain C strings would be
    // compared by address.
    EXPECT_EQ(std::string(tokenDisplayName(testCase.kind)), testCase.displayName)
        << static_cast<int>(testCase.kind);
  }
}

// The keyword column of the table is what the scanner's keyword table is
// built from: each keyword scans as its kind, and only in exactly that
// spelling.
TEST(TokenTable, KeywordsScanAsTheirKindsAndOnlyInLowerCase) {
  const struct {
    const char* spelling;
    TokenKind kind;
  } keywords[] = {
      {"for", TokenKind::KeywordFor},       {"if", TokenKind::KeywordIf},
      {"return", TokenKind::KeywordReturn}, {"else", TokenKind::KeywordElse},
      {"goto", TokenKind::KeywordGoto},     {"typedef", TokenKind::KeywordTypedef},
      {"static", TokenKind::KeywordStatic}, {"extern", TokenKind::KeywordExtern},
      {"struct", TokenKind::KeywordStruct}, {"enum", TokenKind::KeywordEnum},
      {"const", TokenKind::KeywordConst},   {"template", TokenKind::KeywordTemplate},
      {"inline", TokenKind::KeywordInline}, {"utility", TokenKind::KeywordUtility},
  };
  for (const auto& keyword : keywords) {
    const std::string spelling = keyword.spelling;
    std::string capitalised = spelling;
    capitalised[0] = static_cast<char>(capitalised[0] - 'a' + 'A');
    EXPECT_EQ(identifierKind(spelling), keyword.kind) << spelling;
    for (const std::string& other :
         {capitalised, spelling + "s", spelling.substr(1), "_" + spelling})
      EXPECT_EQ(identifierKind(other), TokenKind::Identifier) << other;

    CCodeGenErrorManager errors;
    Scanner scanner(errors);
    const std::string text = spelling + " " + capitalised;
    scanner.setTextView(text);
    Token token;
    ASSERT_TRUE(scanner.scanToken(token));
    EXPECT_EQ(token.kind, keyword.kind) << spelling;
    ASSERT_TRUE(scanner.scanToken(token));
    ASSERT_TRUE(scanner.scanToken(token));
    EXPECT_EQ(token.kind, TokenKind::Identifier) << capitalised;
  }
  // Words that are keywords in C but not in templates.
  for (const char* word : {"int", "void", "while", "do", "switch", "case", "sizeof", "auto"})
    EXPECT_EQ(identifierKind(word), TokenKind::Identifier) << word;
}

// Joins the names of all layout kinds into one string in numeric order, so a kind wrongly added to
// isLayoutToken fails the test just as a missing one does.
TEST(TokenTable, LayoutTokensAreTheBlanksCommentsAndLineContinuations) {
  std::string layout;
  for (int value = 0; value < kTokenKindCount; ++value) {
    const auto kind = static_cast<TokenKind>(value);
    if (isLayoutToken(kind))
      layout += std::string(tokenDisplayName(kind)) + "; ";
  }
  EXPECT_EQ(layout,
            "a comment; a C style comment; a developer comment; a tab; a linebreak; whitespace; "
            "line continuation; ");
}

}  // namespace
}  // namespace CCodeGenerator
