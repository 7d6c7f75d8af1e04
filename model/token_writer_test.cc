#include "model/token_writer.h"

#include <gtest/gtest.h>

#include "frontend/test_scanned_tokens.h"

namespace CCodeGenerator {
namespace {

using testing::scanTokens;

// The tokens of `text` with every `word` marked omitFromOutput, as the parser
// marks the template-only words of a function header.
std::vector<Token> scanTokensOmitting(const std::string& text, const std::string& word) {
  std::vector<Token> tokens = scanTokens(text);
  for (Token& token : tokens)
    token.omitFromOutput = token.text == word;
  return tokens;
}

std::string write(const std::vector<Token>& tokens, const SubstitutionList& substitutions = {}) {
  std::string out = "stale";
  writeTokens(tokens, substitutions, out);
  return out;
}

struct LayoutCase {
  const char* input;
  const char* expected;
};

TEST(TokenWriterTest, RemovesTemplateOnlyPartsWithTheirDanglingLayout) {
  const LayoutCase cases[] = {
      {"int x;   ", "int x;"},
      {"int  x\t;", "int  x\t;"},
      // A directive list on a line of its own goes with its indentation and line break.
      {"a\n\t/*[[ K ]]*/\nb", "a\nb"},
      // Before `,` or `)` the blanks in front of the list go too.
      {"(int a /*[[ OUT ]]*/, int b)", "(int a, int b)"},
      {"(int a /*[[ OUT, ARRAY_SIZE = \"n\" ]]*/)", "(int a)"},
      // Followed by text on the same line: the blanks in front stay.
      {"x /*[[ K ]]*/ y", "x y"},
      {"x /*[[ K ]]*/y", "x y"},
      // Ending a line of code: the next line is joined to the code.
      {"x /*[[ K ]]*/\ny", "xy"},
      {"x = 1; // note\ny = 2;", "x = 1;y = 2;"},
      {"a // c\n\tb", "a\tb"},
      {"// header\nint x;", "int x;"},
      {"a /*[[ K ]]*/ // dev\nb", "a b"},
      // At the end of the range, and an unterminated list.
      {"x /*[[ K = \"v\" ]]*/", "x"},
      {"x; // end", "x;"},
      {"a /*[[ K", "a"},
      // Comments that reach the generated code.
      {"/// doc\n/* c */ x", "// doc\n/* c */ x"},
      {"///", "//"},
      {"", ""},
  };
  for (const LayoutCase& c : cases) {
    EXPECT_EQ(c.expected, write(scanTokens(c.input))) << "input: " << c.input;
  }
}

TEST(TokenWriterTest, OmittedTokensGoLikeDeveloperComments) {
  EXPECT_EQ("static int f(void)",
            write(scanTokensOmitting("static template int f(void)", "template")));
  EXPECT_EQ("int f(void)", write(scanTokensOmitting("template\nint f(void)", "template")));
  // Unlike a directive list, an omitted word keeps the blanks before `)`.
  EXPECT_EQ("f(a )", write(scanTokensOmitting("f(a template)", "template")));
  EXPECT_EQ("static int f(void)",
            write(scanTokensOmitting("static\ttemplate\n int f(void)", "template")));
}

struct SubstitutionCase {
  const char* input;
  SubstitutionList substitutions;
  const char* expected;
};

TEST(TokenWriterTest, SubstitutesIdentifiers) {
  const SubstitutionCase cases[] = {
      {"n + 1", {{"n", "count1"}}, "count1 + 1"},
      {"*p = 0;", {{"p", "&val"}}, "val = 0;"},
      {"&q", {{"q", "*ptr"}}, "ptr"},
      // Folding needs the operator right before the identifier.
      {"* p", {{"p", "&val"}}, "* &val"},
      {"&p", {{"p", "&x"}}, "&&x"},
      {"p", {{"p", "&val"}}, "&val"},
      // A negative argument right after a minus does not become a decrement.
      {"x-n", {{"n", "-5"}}, "x- -5"},
      {"-n", {{"n", "-5"}}, "- -5"},
      {"x - n", {{"n", "-5"}}, "x - -5"},
      {"x+n", {{"n", "-5"}}, "x+-5"},
      {"x-n", {{"n", "5"}}, "x-5"},
      {"a + b", {{"a", "x"}, {"a", "y"}}, "x + b"},
      {"nn + n", {{"n", "m"}}, "nn + m"},
      // Literals and comments are not identifiers.
      {"f(\"n\", n); // n", {{"n", "m"}}, "f(\"n\", m);"},
      {"/// n\nn", {{"n", "m"}}, "// n\nm"},
      {"p /*[[ K = p ]]*/", {{"p", "q"}}, "q"},
      // Member names are never replaced, after `.` or `->`, blanks or not.
      {"cfg->count = count;", {{"count", "3"}, {"cfg", "c"}}, "c->count = 3;"},
      {"s.count + s . count", {{"count", "3"}}, "s.count + s . count"},
      {"p -> count", {{"count", "3"}}, "p -> count"},
      {"a - > count", {{"count", "3"}}, "a - > 3"},
      {"a -count", {{"count", "3"}}, "a -3"},
      // A replacement that starts with `&` or `*` is one operand before a
      // postfix operator; elsewhere it folds or stays as it is.
      {"cfg->lvl = 3;", {{"cfg", "&cfg"}}, "(&cfg)->lvl = 3;"},
      {"cfg -> lvl", {{"cfg", "&cfg"}}, "(&cfg) -> lvl"},
      {"*cfg->lvl", {{"cfg", "&cfg"}}, "*(&cfg)->lvl"},
      {"p[1] + p.x + p(2) + p++ + p--",
       {{"p", "*q"}},
       "(*q)[1] + (*q).x + (*q)(2) + (*q)++ + (*q)--"},
      {"count = 0; drop (count);", {{"count", "*cref"}}, "*cref = 0; drop (*cref);"},
      {"&count", {{"count", "*cref"}}, "cref"},
      {"p - 1", {{"p", "&x"}}, "&x - 1"},
      {"p[1]", {{"p", "data"}}, "data[1]"},
  };
  for (const SubstitutionCase& c : cases) {
    EXPECT_EQ(c.expected, write(scanTokens(c.input), c.substitutions)) << "input: " << c.input;
  }
}

TEST(TokenWriterTest, WithoutSubstitutionsWritesTheTemplateText) {
  const std::vector<Token> tokens = scanTokens("*p = &q; // x");
  std::string out = "stale";
  writeTokens(tokens, out);
  EXPECT_EQ("*p = &q;", out);
}

}  // namespace
}  // namespace CCodeGenerator
