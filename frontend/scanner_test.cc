#include "frontend/scanner.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "frontend/test_template_file.h"

namespace CCodeGenerator {
namespace {

using K = TokenKind;

// A token without its place, so that expected lists can be written by hand; the defaulted equality
// lets EXPECT_EQ compare whole vectors.
struct Lexeme {
  TokenKind kind;
  std::string text;
  bool operator==(const Lexeme&) const = default;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of Lexeme; without it a failed comparison would print raw bytes.
void PrintTo(const Lexeme& lexeme, std::ostream* out) {
  *out << tokenDisplayName(lexeme.kind) << " \"" << lexeme.text << '"';
}

// Every token of the scanner's text, the first EndOfInput included; the
// texts of these tests have no lexical error.
std::vector<Token> scanAll(Scanner& scanner) {
  std::vector<Token> tokens;
  Token token;
  do {
    if (!scanner.scanToken(token)) {
      ADD_FAILURE() << "lexical error: " << scanner.lastError().message;
      break;
    }
    tokens.push_back(token);
  } while (token.kind != TokenKind::EndOfInput);
  return tokens;
}

// The tokens view `text`, which the caller keeps.
std::vector<Token> scanText(const std::string& text) {
  // Manager and scanner end with this function; the returned tokens still point into the caller's
  // text, which lets offsetIn turn them into offsets.
  CCodeGenErrorManager errors;
  Scanner scanner(errors);
  scanner.setTextView(text);
  return scanAll(scanner);
}

// Where the token starts in `text`, which it views.
size_t offsetIn(std::string_view text, const Token& token) {
  // Valid only when the token came from a scan of this same buffer: the difference of pointers
  // into two buffers means nothing.
  return static_cast<size_t>(token.text.data() - text.data());
}

std::vector<Lexeme> lexemes(const std::string& text) {
  std::vector<Lexeme> result;
  for (const Token& token : scanText(text)) {
    // EndOfInput is dropped, so an empty text gives an empty list.
    if (token.kind != TokenKind::EndOfInput)
      result.push_back({token.kind, token.text});
  }
  return result;
}

// "line:column" of every token, EndOfInput included, separated by spaces.
std::string positions(const std::string& text) {
  // Built here and not through scanText, because positionOf needs the scanner after the scan. All
  // tokens are read first, so positions are asked for tokens well behind the place the scanner has
  // reached.
  CCodeGenErrorManager errors;
  Scanner scanner(errors);
  scanner.setTextView(text);
  std::string result;
  for (const Token& token : scanAll(scanner)) {
    if (!result.empty())
      result += ' ';
    const TextPosition position = scanner.positionOf(token);
    result += std::to_string(position.line) + ":" + std::to_string(position.column);
  }
  return result;
}

// The texts of `tokens` joined.
std::string joinedTexts(const std::vector<Token>& tokens) {
  std::string text;
  for (const Token& token : tokens)
    text += token.text;
  return text;
}

// Kind, text, position and offsets of a token of the scanner's text, which
// starts at `text`, for whole-list comparisons.
std::string describe(const Scanner& scanner, const char* text, const Token& token) {
  // The offsets form a half-open range counted from the start of the scanner's text: the end token
  // of a three-character text reads [3,3).
  const size_t start = static_cast<size_t>(token.text.data() - text);
  const TextPosition position = scanner.positionOf(token);
  return std::string(tokenDisplayName(token.kind)) + " \"" + token.text + "\" " +
         std::to_string(position.line) + ":" + std::to_string(position.column) + " [" +
         std::to_string(start) + "," + std::to_string(start + token.text.size()) + ")";
}

struct KindCase {
  const char* text;
  std::vector<Lexeme> expected;
};

TEST(Scanner, SplitsTextIntoKinds) {
  const KindCase cases[] = {
      {"", {}},
      {"a  b", {{K::Identifier, "a"}, {K::Whitespace, "  "}, {K::Identifier, "b"}}},
      {"a\t\tb", {{K::Identifier, "a"}, {K::Tab, "\t"}, {K::Tab, "\t"}, {K::Identifier, "b"}}},
      {"_a1 Static static",
       {{K::Identifier, "_a1"},
        {K::Whitespace, " "},
        {K::Identifier, "Static"},
        {K::Whitespace, " "},
        {K::KeywordStatic, "static"}}},
      {"///x\n//x\n//\n",
       {{K::Comment, "///x"},
        {K::LineBreak, "\n"},
        {K::DeveloperComment, "//x"},
        {K::LineBreak, "\n"},
        {K::DeveloperComment, "//"},
        {K::LineBreak, "\n"}}},
      // A developer comment needs a character after its second slash.
      {"//", {{K::Slash, "/"}, {K::Slash, "/"}}},
      {"///", {{K::Comment, "///"}}},
      {"/*[[ K ]]*/",
       {{K::StartDirective, "/*[["},
        {K::Whitespace, " "},
        {K::Identifier, "K"},
        {K::Whitespace, " "},
        {K::EndDirective, "]]*/"}}},
      {"/*[ x */", {{K::CStyleComment, "/*[ x */"}}},
      {"/*/ x */", {{K::CStyleComment, "/*/ x */"}}},
      {"/**//*\xE9*/", {{K::CStyleComment, "/**/"}, {K::CStyleComment, "/*\xE9*/"}}},
      {"a[1]]",
       {{K::Identifier, "a"},
        {K::LeftBracket, "["},
        {K::Integer, "1"},
        {K::RightBracket, "]"},
        {K::RightBracket, "]"}}},
      {"!!=###%%=**=<<=>>= ===",
       {{K::Not, "!"},
        {K::NotEqual, "!="},
        {K::HashHash, "##"},
        {K::Hash, "#"},
        {K::Percent, "%"},
        {K::ModuloAssign, "%="},
        {K::Star, "*"},
        {K::MultiplyAssign, "*="},
        {K::Less, "<"},
        {K::LessEqual, "<="},
        {K::Greater, ">"},
        {K::GreaterEqual, ">="},
        {K::Whitespace, " "},
        {K::EqualEqual, "=="},
        {K::Assign, "="}}},
      {"&&&=& |||=| +++=+ ---=- / /=",
       {{K::LogicalAnd, "&&"},
        {K::AndAssign, "&="},
        {K::Ampersand, "&"},
        {K::Whitespace, " "},
        {K::LogicalOr, "||"},
        {K::OrAssign, "|="},
        {K::Pipe, "|"},
        {K::Whitespace, " "},
        {K::Increment, "++"},
        {K::PlusAssign, "+="},
        {K::Plus, "+"},
        {K::Whitespace, " "},
        {K::Decrement, "--"},
        {K::MinusAssign, "-="},
        {K::Minus, "-"},
        {K::Whitespace, " "},
        {K::Slash, "/"},
        {K::Whitespace, " "},
        {K::DivideAssign, "/="}}},
      // Every punctuator of C: the bit operators, and the rest, which scan
      // as the tokens whose texts join to them; digraphs too.
      {"^ ^= ~ ^^=~",
       {{K::Caret, "^"},
        {K::Whitespace, " "},
        {K::CaretAssign, "^="},
        {K::Whitespace, " "},
        {K::Tilde, "~"},
        {K::Whitespace, " "},
        {K::Caret, "^"},
        {K::CaretAssign, "^="},
        {K::Tilde, "~"}}},
      {"<<= >>= -> ... <: :> <% %> %: %:%:",
       {{K::Less, "<"},
        {K::LessEqual, "<="},
        {K::Whitespace, " "},
        {K::Greater, ">"},
        {K::GreaterEqual, ">="},
        {K::Whitespace, " "},
        {K::Minus, "-"},
        {K::Greater, ">"},
        {K::Whitespace, " "},
        {K::Dot, "."},
        {K::Dot, "."},
        {K::Dot, "."},
        {K::Whitespace, " "},
        {K::Less, "<"},
        {K::Colon, ":"},
        {K::Whitespace, " "},
        {K::Colon, ":"},
        {K::Greater, ">"},
        {K::Whitespace, " "},
        {K::Less, "<"},
        {K::Percent, "%"},
        {K::Whitespace, " "},
        {K::Percent, "%"},
        {K::Greater, ">"},
        {K::Whitespace, " "},
        {K::Percent, "%"},
        {K::Colon, ":"},
        {K::Whitespace, " "},
        {K::Percent, "%"},
        {K::Colon, ":"},
        {K::Percent, "%"},
        {K::Colon, ":"}}},
      {"(){}[;:?,.\\",
       {{K::LeftParen, "("},
        {K::RightParen, ")"},
        {K::LeftBrace, "{"},
        {K::RightBrace, "}"},
        {K::LeftBracket, "["},
        {K::Semicolon, ";"},
        {K::Colon, ":"},
        {K::Question, "?"},
        {K::Comma, ","},
        {K::Dot, "."},
        {K::LineContinuation, "\\"}}},
      {"\"a\\\"b\" 'ab' '\\''",
       {{K::StringLiteral, "\"a\\\"b\""},
        {K::Whitespace, " "},
        {K::CharacterLiteral, "'ab'"},
        {K::Whitespace, " "},
        {K::CharacterLiteral, "'\\''"}}},
      {"\"\xC3\xA9~$\"", {{K::StringLiteral, "\"\xC3\xA9~$\""}}},
      {"12 1e5 1. 1.5 2E-3 7e+1",
       {{K::Integer, "12"},
        {K::Whitespace, " "},
        {K::RealNumber, "1e5"},
        {K::Whitespace, " "},
        {K::RealNumber, "1."},
        {K::Whitespace, " "},
        {K::RealNumber, "1.5"},
        {K::Whitespace, " "},
        {K::RealNumber, "2E-3"},
        {K::Whitespace, " "},
        {K::RealNumber, "7e+1"}}},
      {"0x1F 1.5f .5",
       {{K::Integer, "0"},
        {K::Identifier, "x1F"},
        {K::Whitespace, " "},
        {K::RealNumber, "1.5"},
        {K::Identifier, "f"},
        {K::Whitespace, " "},
        {K::Dot, "."},
        {K::Integer, "5"}}},
      // A carriage return where a token would begin belongs to no token.
      {"a\r\n\rb", {{K::Identifier, "a"}, {K::LineBreak, "\n"}, {K::Identifier, "b"}}},
  };
  for (const KindCase& testCase : cases) {
    EXPECT_EQ(lexemes(testCase.text), testCase.expected) << testCase.text;
  }
}

// The scanner steps over a carriage return that stands where a token would begin. One inside a
// token stays: those in the developer comment and in the closing C style comment are still in the
// expected text, while the one after the last space is gone.
TEST(Scanner, TokenTextsGiveBackTheTextLessCarriageReturnsBeforeTokens) {
  const std::string text =
      "/*[[ KEY = \"v\\\"x\" ]]*/\n#define A(x) \\\n  ((x) ## 1)\n/// doc\n// dev\rnote\n"
      "template static int f(const char *s, int n[]) {\r\n"
      "\tif (n >= 1.5e3 && s != 0) return 'c';\r\n"
      "  a += b; c -= d; e *= f; g /= h; i %= j; k &= l; m |= n; o++; p--; !q; r ? s : t; u.v;\r\n"
      "} /* end\r\n */ \r";
  const std::string expected =
      "/*[[ KEY = \"v\\\"x\" ]]*/\n#define A(x) \\\n  ((x) ## 1)\n/// doc\n// dev\rnote\n"
      "template static int f(const char *s, int n[]) {\n"
      "\tif (n >= 1.5e3 && s != 0) return 'c';\n"
      "  a += b; c -= d; e *= f; g /= h; i %= j; k &= l; m |= n; o++; p--; !q; r ? s : t; u.v;\n"
      "} /* end\r\n */ ";
  std::string joined;
  uint32_t previousEnd = 0;
  for (const Token& token : scanText(text)) {
    joined += token.text;
    const size_t start = offsetIn(text, token);
    EXPECT_EQ(text.substr(start, token.text.size()), token.text);
    // At least, not equal: a skipped carriage return leaves a gap of one, for example between the
    // function's opening brace and the line feed after it.
    EXPECT_GE(start, previousEnd);
    EXPECT_FALSE(token.omitFromOutput);
    previousEnd = static_cast<uint32_t>(start + token.text.size());
  }
  EXPECT_EQ(joined, expected);
}

TEST(Scanner, FileWithCrLfLineEndsScansLikeTheSameFileWithLf) {
  const std::string lf = "int a;\n/* x\n y */\tb = \"s\\\n\";\n\nend";
  std::string crlf;
  // Turns the line feeds inside the C style comment and the string literal into pairs too, where a
  // carriage return that openFile kept would show up in the token texts.
  for (char c : lf)
    crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  testing::TemporaryFile lfFile(lf);
  testing::TemporaryFile crlfFile(crlf);

  std::vector<std::string> described[2];
  const testing::TemporaryFile* files[2] = {&lfFile, &crlfFile};
  for (int i = 0; i < 2; ++i) {
    CCodeGenErrorManager errors;
    Scanner scanner(errors);
    scanner.openFile(files[i]->path());
    EXPECT_EQ(errors.fileName(), files[i]->path());
    const std::vector<Token> tokens = scanAll(scanner);
    // Both files must give the LF text, so openFile has to drop the carriage return of a pair even
    // inside a token, where setTextView leaves it.
    EXPECT_EQ(joinedTexts(tokens), lf);
    // The first token serves as the start of the scanner's text, which holds because this text
    // begins with a token at offset 0.
    for (const Token& token : tokens)
      described[i].push_back(describe(scanner, tokens.front().text.data(), token));
  }
  EXPECT_EQ(described[1], described[0]);
  EXPECT_EQ(described[0].back(), "end of input \"\" 5:4 [33,33)");
}

// Only the carriage return of a CR LF pair leaves the file's text: a lone one
// inside a comment stays in the comment.
TEST(Scanner, FileTextKeepsLoneCarriageReturnsAndAMissingFinalLineFeed) {
  // The comment holds both a lone carriage return and a CR LF pair, so a single token shows which
  // of them goes.
  testing::TemporaryFile file("a\r\n/* b\rc\r\n */\r\n\r\nd");
  CCodeGenErrorManager errors;
  Scanner scanner(errors);
  scanner.openFile(file.path());
  EXPECT_EQ(joinedTexts(scanAll(scanner)), "a\n/* b\rc\n */\n\nd");
}

TEST(Scanner, CountsLinesAndColumns) {
  const struct {
    const char* text;
    const char* positions;  // of every token, EndOfInput last
  } cases[] = {
      {"", "1:1"},
      {"a  b", "1:1 1:2 1:4 1:5"},
      // A tab is one column.
      {"\ta\t\tb", "1:1 1:2 1:3 1:4 1:5 1:6"},
      // After a C style comment with line feeds the column continues from its last line.
      {"/* x\nyy */ b\nc", "1:1 2:6 2:7 2:8 3:1 3:2"},
      {"/* a\n\n*/x", "1:1 3:3 3:4"},
      {"x/**/y", "1:1 1:2 1:6 1:7"},
      // An escaped line feed inside a literal moves neither the line nor the column back.
      {"\"a\\\nb\" c", "1:1 1:7 1:8 1:9"},
      {"'\\\n' x", "1:1 1:5 1:6 1:7"},
      {"a\r\nb", "1:1 1:2 2:1 2:2"},
      {"\\\nx", "1:1 1:2 2:1 2:2"},
      {"// a\n/// b\nc", "1:1 1:5 2:1 2:6 3:1 3:2"},
  };
  for (const auto& testCase : cases) {
    EXPECT_EQ(positions(testCase.text), testCase.positions) << testCase.text;
  }
}

TEST(Scanner, EndOfInputRepeatsAtTheEndOfTheText) {
  CCodeGenErrorManager errors;
  Scanner scanner(errors);
  const std::string text = "ab\n";
  scanner.setTextView(text);
  Token token;
  ASSERT_TRUE(scanner.scanToken(token));
  ASSERT_TRUE(scanner.scanToken(token));
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(scanner.scanToken(token));
    EXPECT_EQ(describe(scanner, text.data(), token), "end of input \"\" 2:1 [3,3)");
  }
}

// The scan of a whole text, as the parser counts a file's tokens, stops at a
// lexical error, which the scanner then describes.
TEST(Scanner, LexicalErrorsStopTheScanAtTheirPosition) {
  const struct {
    const char* text;
    const char* error;  // line:column message
  } cases[] = {
      {"a @", "1:3 invalid character"},
      {"x\n $", "2:2 invalid character"},
      {"@", "1:1 invalid character"},
      {"a`", "1:2 invalid character"},
      {"\x01", "1:1 invalid character"},
      {"int \xC3\xA9;", "1:5 invalid character"},
      {"\xEF\xBB\xBFint x;", "1:1 invalid character"},
      {"x\n  \"ab\ncd\"", "2:3 invalid string literal"},
      {"\t'a\n'", "1:2 invalid character literal"},
      {"x \"abc", "1:3 unexpected end of file"},
      {"\"abc\\", "1:1 unexpected end of file"},
      {"'x", "1:1 unexpected end of file"},
      {"1e+", "1:1 unexpected end of file"},
      {"x 1e", "1:3 unexpected end of file"},
      {"1ex", "1:1 invalid real literal"},
      {"a = 1.5e-q", "1:5 invalid real literal"},
      {"x /* a", "1:3 unexpected end of file"},
      {"/* a\nbc", "2:1 unexpected end of file"},
      {"x\n/* a\n\nb", "4:1 unexpected end of file"},
  };
  for (const auto& testCase : cases) {
    CCodeGenErrorManager errors;
    Scanner scanner(errors);
    const std::string text = testCase.text;
    scanner.setTextView(text);
    std::vector<Token> tokens;
    EXPECT_FALSE(scanner.scanAll(tokens)) << testCase.text;
    const ScanError& error = scanner.lastError();
    EXPECT_EQ(std::to_string(error.line) + ":" + std::to_string(error.column) + " " + error.message,
              testCase.error)
        << testCase.text;
  }
}

// Returns the text of the exception that openFile throws; the fixed text at the end makes a path
// that opens without error fail the caller's comparison.
std::string openFileReport(const std::string& path) {
  CCodeGenErrorManager errors;
  Scanner scanner(errors);
  try {
    scanner.openFile(path);
  } catch (const CCodeGenException& error) {
    return error.what();
  }
  return "(no exception)";
}

TEST(Scanner, FilesThatCannotBeReadAreFatalWithoutPosition) {
  const std::string missing = "no/such/dir/step.c";
  EXPECT_EQ(openFileReport(missing), missing + ":\ncouldn't find input file: " + missing + "\n");
  const std::string folder = std::filesystem::temp_directory_path().string();
  EXPECT_EQ(openFileReport(folder), folder + ":\nunable to open file\n");
  // A FIFO is not opened for reading, which would wait for a writer, nor is
  // a device, which may never end.
  const std::string fifo = ::testing::TempDir() + "orvek_scanner_test.fifo";
  std::remove(fifo.c_str());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(openFileReport(fifo),
            fifo + ":\nunable to open file: it is a FIFO, not a regular file\n");
  std::remove(fifo.c_str());
  EXPECT_EQ(openFileReport("/dev/zero"),
            "/dev/zero:\nunable to open file: it is a character device, not a regular file\n");
}

// Editors on some systems start a UTF-8 file with a byte order mark, which
// compilers skip: it is no part of the template, its first line or its text.
TEST(Scanner, ALeadingByteOrderMarkIsSkipped) {
  const std::string path = ::testing::TempDir() + "orvek_scanner_bom.c";
  const std::string text = "int x;\n@\n";
  for (const std::string& start : {std::string(), std::string("\xEF\xBB\xBF")}) {
    SCOPED_TRACE(start.size());
    std::ofstream(path, std::ios::binary) << start + text;
    CCodeGenErrorManager errors;
    Scanner scanner(errors);
    scanner.openFile(path);
    Token first;
    ASSERT_TRUE(scanner.scanToken(first));
    EXPECT_EQ(first.text, "int");
    EXPECT_EQ(scanner.positionOf(first).column, 1);
    std::vector<Token> rest;
    EXPECT_FALSE(scanner.scanAll(rest));
    EXPECT_EQ(scanner.lastError().line, 2);
    EXPECT_EQ(scanner.lastError().column, 1);
  }
  std::remove(path.c_str());
}

}  // namespace
}  // namespace CCodeGenerator
