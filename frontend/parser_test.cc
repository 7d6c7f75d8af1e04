#include "frontend/parser.h"

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "frontend/test_template_file.h"

namespace CCodeGenerator {
namespace {

using testing::parseReport;
using testing::TemplateFromText;

const std::string kExclude = "/*[[ EXCLUDE_UNREFERENCED_CONSTRUCTS ]]*/\n";
const std::string kErrorType = "/*[[ ERROR_TYPE = \"StepStatus\" ]]*/\n";
// The whole report of a parse without problems. It has no newline at the end, whereas the expected
// diagnostics each end in one.
const std::string kNoErrors = "t.c:\nNo errors";

// Pairs a source with its complete report, including the heading line t.c: that starts each
// report.
struct ReportCase {
  std::string source;
  std::string report;
};

// Compares whole reports, so a diagnostic too many, too few or in another order fails as well.
// EXPECT_EQ lets the remaining sources run after a mismatch, and the streamed source tells which
// one failed.
void expectReports(const std::vector<ReportCase>& cases) {
  for (const ReportCase& testCase : cases) {
    EXPECT_EQ(parseReport(testCase.source), testCase.report) << testCase.source;
  }
}

std::string nameOf(const CodeConstruct* construct) {
  std::string name;
  construct->getName(name);
  return name;
}

std::string textOf(const CodeConstruct* construct) {
  std::string text;
  construct->getText(text);
  return text;
}

// "text@line" of every token the parser marked as not for output.
std::string omittedTokens(const Template& file) {
  std::string result;
  for (const Token& token : file.tokens()) {
    if (token.omitFromOutput)
      result += (result.empty() ? "" : " ") + token.text + "@" +
                std::to_string(file.positionOf(token).line);
  }
  return result;
}

// ---------------------------------------------------------------------------
// Prologue and construct starts

// A construct starts at the comments directly above it; the blank lines after
// the text before them stay in the prologue, those after a construct belong
// to it, and those before a construct that follows directly belong to nothing.
TEST(ParserPrologue, ConstructsStartAtTheCommentsAboveThem) {
  TemplateFromText parsed(
      "#include <stdio.h>\n"
      "\n"
      "/// doc\n"
      "utility static int helper(int x);\n"
      "\n"
      "template inline static void Step(int count);\n"
      "utility static int helper(int x) { return x; }\n"
      "template inline static void Step(int count) { }\n");
  ASSERT_TRUE(parsed.ok()) << parsed.report();
  const Template& file = parsed.file();
  EXPECT_EQ(file.prologueText(), "#include <stdio.h>\n\n");
  const Function* helper = file.utilityFunction("helper");
  ASSERT_NE(helper, nullptr);
  std::string prototype;
  helper->getDeclarationText(prototype);
  EXPECT_EQ(prototype, "// doc\nstatic int helper(int x);");
  const TemplateFunction* step = file.templateFunction("Step");
  ASSERT_NE(step, nullptr);
  step->getDeclarationText(prototype);
  EXPECT_EQ(prototype, "static void Step(int count);");
  EXPECT_EQ(omittedTokens(file), "utility@4 template@6 inline@6 utility@7 template@8 inline@8");
}

// Outside exclude mode the prologue is the file up to its last construct less
// the functions (with the comments above them) and the directive lists; in
// exclude mode only what lies between constructs.
TEST(ParserPrologue, TextInBothModes) {
  const std::string body =
      "#include <a.h>\n"
      "// dev note\n"
      "typedef int count_t;\n"
      "int total = 0;\n"
      "#define MAX 4\n"
      "\n"
      "/// helper doc\n"
      "utility static int twice(int x);\n"
      "template static int Step(int n);\n"
      "utility static int twice(int x) { return 2 * x; }\n"
      "\n"
      "template static int Step(int n)\n"
      "{\n"
      "    return twice(n);\n"
      "}\n"
      "/* tail */\n";
  const struct {
    std::string source;
    std::string prologue;
  } cases[] = {
      {"#include <a.h>\nint x;\n", ""},
      {"/*[[ ERROR_TYPE = \"int\" ]]*/\n" + body,
       "#include <a.h>\ntypedef int count_t;\nint total = 0;\n#define MAX 4\n\n"},
      {"/*[[ EXCLUDE_UNREFERENCED_CONSTRUCTS, ERROR_TYPE = \"int\" ]]*/\n" + body,
       "#include <a.h>\n"},
      // Comments above a directive list stay in the prologue; text after the
      // last construct belongs to no piece.
      {"/* head */\n/*[[ A ]]*/\nint g;\n", "/* head */\n"},
      {"int g;\nutility static int f(void);\nint h;\n", "int g;\n"},
      // A comment after a construct's last line starts the next piece.
      {kExclude + "int a; /* A */\n#include <x.h>\nint b;\n", "/* A */\n#include <x.h>\n"},
  };
  for (const auto& testCase : cases) {
    TemplateFromText parsed(testCase.source);
    ASSERT_TRUE(parsed.ok()) << parsed.report();
    EXPECT_EQ(parsed.file().prologueText(), testCase.prologue) << testCase.source;
  }
}

// ---------------------------------------------------------------------------
// Directive lists

std::string valueOf(const Template& file, const std::string& key) {
  const Directive* directive = file.directive(key);
  if (directive == nullptr)
    return "(missing)";
  std::string value;
  directive->getValueText(value);
  EXPECT_EQ(file.directiveValue(key), std::optional<std::string_view>(value)) << key;
  return value;
}

TEST(ParserDirectives, ValuesAreJoinedAndUnescaped) {
  const struct {
    const char* literals;
    const char* value;
  } cases[] = {
      {R"("ab" "cd")", "abcd"},
      {"\"ab\"\n   /* c */ \"cd\"", "abcd"},
      {R"("ntx")", "ntx"},
      {R"("a\nb")", "a\nb"},
      {R"("a\tb")", "a\tb"},
      {R"("\x41\x6a\x4A")", "AjJ"},
      {R"("a\\b")", "a\\b"},
      {R"("say \"hi\"")", "say \"hi\""},
      // A backslash before any other character is dropped.
      {R"("\r\0\q")", "r0q"},
      // Without two hexadecimal digits \x gives a plain x.
      {R"("\xg1" "\x4")", "xg1x4"},
      // The value's text leaves out the carriage returns that an escape made.
      {R"("a\x0d\nb\x0Dc")", "a\nbc"},
  };
  for (const auto& testCase : cases) {
    TemplateFromText parsed(std::string("/*[[ KEY = ") + testCase.literals + " ]]*/\n");
    ASSERT_TRUE(parsed.ok()) << parsed.report();
    EXPECT_EQ(valueOf(parsed.file(), "KEY"), testCase.value) << testCase.literals;
  }
}

TEST(ParserDirectives, ValueIsScannedAnewIntoTokensOfItsOwn) {
  TemplateFromText parsed("\n\n/*[[ INIT = \"x = f(1);\\n\\ty\" ]]*/\n");
  ASSERT_TRUE(parsed.ok()) << parsed.report();
  const Directive* directive = parsed.file().directive("INIT");
  ASSERT_NE(directive, nullptr);
  // The tokens view one text of their own, the unescaped value, and count
  // their lines and columns in it.
  const TokenSpan valueTokens = directive->valueTokens;
  ASSERT_FALSE(valueTokens.empty());
  const std::string_view valueText(
      valueTokens.front().text.data(),
      static_cast<size_t>(valueTokens.back().text.end() - valueTokens.front().text.data()));
  std::string value;
  directive->getValueText(value);
  EXPECT_EQ(valueText, value);
  CCodeGenErrorManager errors;
  Scanner valueScanner(errors);
  valueScanner.setTextView(valueText);
  std::vector<Token> scanned;
  ASSERT_TRUE(valueScanner.scanAll(scanned));
  std::string tokens;
  for (const Token& token : valueTokens) {
    const TextPosition position = valueScanner.positionOf(token);
    tokens += std::string(tokenDisplayName(token.kind)) + " " + std::to_string(position.line) +
              ":" + std::to_string(position.column) + "; ";
  }
  EXPECT_EQ(tokens,
            "an identifier 1:1; whitespace 1:2; = 1:3; whitespace 1:4; an identifier 1:5; ( 1:6; "
            "an integer 1:7; ) 1:8; ';' 1:9; a linebreak 1:10; a tab 2:1; an identifier 2:2; ");
}

// Directives whose literals join to one value have that value, however the
// literals were split.
TEST(ParserDirectives, ValuesCompareByTheirJoinedText) {
  TemplateFromText parsed("/*[[ A = \"n + 1\", B = \"n \" \"+ 1\", C = \"n + 2\", D = \"\" ]]*/\n");
  ASSERT_TRUE(parsed.ok()) << parsed.report();
  const Directive* a = parsed.file().directive("A");
  const Directive* b = parsed.file().directive("B");
  const Directive* c = parsed.file().directive("C");
  const Directive* d = parsed.file().directive("D");
  ASSERT_TRUE(a != nullptr && b != nullptr && c != nullptr && d != nullptr);
  EXPECT_TRUE(d->valueTokens.empty());
  EXPECT_EQ(valueOf(parsed.file(), "B"), "n + 1");
  EXPECT_EQ(valueOf(parsed.file(), "C"), "n + 2");
  EXPECT_TRUE(a->valueTextEquals("n + 1"));
  EXPECT_TRUE(b->valueTextEquals("n + 1"));
  EXPECT_FALSE(a->valueTextEquals("n + 12"));
  EXPECT_FALSE(a->valueTextEquals("n + "));
  EXPECT_FALSE(c->valueTextEquals("n + 1"));
  EXPECT_TRUE(d->valueTextEquals(""));
}

TEST(ParserDirectives, ListsKeepTheirEntriesInFileOrder) {
  TemplateFromText parsed("/*[[ ]]*/\n/*[[ A, B = \"1\", C, ]]*/ /*[[ A = \"2\" ]]*/\n");
  ASSERT_TRUE(parsed.ok()) << parsed.report();
  std::string entries;
  for (const Directive* directive : parsed.file().directives()) {
    std::string value;
    directive->getValueText(value);
    entries += directive->key + "=" + value + " ";
  }
  EXPECT_EQ(entries, "A= B=1 C= A=2 ");
  EXPECT_EQ(valueOf(parsed.file(), "A"), "");
  EXPECT_EQ(valueOf(parsed.file(), "b"), "(missing)");
  EXPECT_EQ(parsed.file().directiveValue("b"), std::nullopt);
}

TEST(ParserDirectives, Diagnostics) {
  const std::string exclude = "/*[[ EXCLUDE_UNREFERENCED_CONSTRUCTS ]]*/";
  const std::string notFirst =
      ": a directive list containing the 'exclude unreferenced constructs' directive must be the "
      "first token in the file\nunable to continue\n";
  expectReports({
      {"/*[[ A = x ]]*/",
       "t.c:\nline 1, column 10: expected a string literal\nunable to continue\n"},
      {"/*[[ 5 ]]*/", "t.c:\nline 1, column 6: expected a key specifier\nunable to continue\n"},
      {"/*[[ A B ]]*/",
       "t.c:\nline 1, column 8: expected ',' or end directive\nunable to continue\n"},
      {"/*[[ A = \"x\"\n  \"y\" B ]]*/",
       "t.c:\nline 2, column 7: expected ',' or end directive\nunable to continue\n"},
      {"/*[[ A", "t.c:\nline 1, column 7: expected ',' or end directive\nunable to continue\n"},
      {"/*[[ A = \"x\",", "t.c:\nline 1, column 14: unexpected end of file\n"},
      {"/*[[", "t.c:\nline 1, column 5: unexpected end of file\n"},
      // A lexical error in a value is reported at the token after the value.
      {"/*[[ A = \"$\" ]]*/",
       "t.c:\nline 1, column 14: Invalid directive value\nunable to continue\n"},
      {R"(/*[[ A = "\"x" ]]*/)",
       "t.c:\nline 1, column 16: Invalid directive value\nunable to continue\n"},
      {R"(/*[[ A = "\x24" ]]*/)",
       "t.c:\nline 1, column 17: Invalid directive value\nunable to continue\n"},
      {"/*[[ ]]*/ /*[[ A = \"x\", ]]*/", kNoErrors},
      // The exclusion directive counts only in the very first token.
      {"\n" + exclude, "t.c:\nline 2, column 1" + notFirst},
      {" " + exclude, "t.c:\nline 1, column 2" + notFirst},
      {"/* c */ " + exclude, "t.c:\nline 1, column 9" + notFirst},
      {"/*[[ A ]]*/\n" + exclude, "t.c:\nline 2, column 1" + notFirst},
      {exclude + "\n" + exclude, kNoErrors},
  });
}

// An ARRAY_SIZE that can size no array is the template's error, at its
// key; one that is an expression or a name is left to the compiler.
TEST(ParserDirectives, AnArraySizeThatSizesNoArrayIsAnError) {
  const auto withSize = [](const std::string& size) {
    return "/*[[ ERROR_TYPE = \"int\" ]]*/\ntemplate static int F(double out[] /*[[ OUT, "
           "ARRAY_SIZE = \"" +
           size + "\" ]]*/);\n";
  };
  const std::string at = "t.c:\nline 2, column 46: ARRAY_SIZE of \"out\" ";
  const std::string none = "is empty, which gives the array no size\n";
  const std::string nonPositive =
      ", which no array can be sized with: it needs at least one element\n";
  expectReports({
      {withSize(""), at + none},
      {withSize(" \\t "), at + none},
      {withSize("0"), at + "is 0" + nonPositive},
      {withSize("-1"), at + "is -1" + nonPositive},
      {withSize("( - 0x10 )"), at + "is -16" + nonPositive},
      {withSize("1"), kNoErrors},
      {withSize("2147483648"), kNoErrors},
      {withSize("count"), kNoErrors},
      {withSize("N - 1"), kNoErrors},
  });
}

TEST(ParserDirectives, ExcludeModeOnlyFromTheFirstToken) {
  const struct {
    std::string source;
    bool excludeMode;
  } cases[] = {
      {kExclude + "int g;\n", true},
      {"/*[[ ERROR_TYPE = \"int\", EXCLUDE_UNREFERENCED_CONSTRUCTS = \"yes\" ]]*/\nint g;\n", true},
      {"/*[[ EXCLUDE_UNREFERENCED_CONSTRUCT ]]*/\nint g;\n", false},
      {"/*[[ exclude_unreferenced_constructs ]]*/\nint g;\n", false},
  };
  for (const auto& testCase : cases) {
    TemplateFromText parsed(testCase.source);
    ASSERT_TRUE(parsed.ok()) << parsed.report();
    EXPECT_EQ(parsed.file().inExcludeMode(), testCase.excludeMode) << testCase.source;
    EXPECT_EQ(!parsed.file().globalVarDecls().empty(), testCase.excludeMode) << testCase.source;
  }
}

// A NUL byte would cut the generated text where it is taken as a C string:
// only a comment that stays behind may hold one.
TEST(ParserNulBytes, OnlyADeveloperCommentMayHoldOne) {
  // Built by count and character because a literal holding just a NUL would be taken as a C string
  // and give an empty one.
  const std::string nul(1, '\0');
  const std::string directives =
      "/*[[ ERROR_TYPE = \"int\", ERROR_VARNAME = \"e\", ERROR_MACRO = \"C\", ERROR_LABEL = "
      "\"L\" ]]*/\n";
  // Supplies a prototype and a matching definition, so the comment placed before it sits above a
  // construct. Without the prototype the report would also name a missing one.
  const std::string function =
      "template static int F(int x);\ntemplate static int F(int x)\n{\n    return x;\n}\n";
  // A NUL found in the source is reported at its own position: eleven characters precede it in the
  // three-slash comment, hence column 12. A NUL made by an escape is reported where the literal
  // starts, at column 28 and not inside it. The last row shows that literals in ordinary code,
  // which belongs to no construct here, are checked too.
  expectReports({
      {directives + "// a note " + nul + " for the author\n" + function, kNoErrors},
      {directives + "/// a note " + nul + " in the output\n" + function,
       "t.c:\nline 2, column 12: a NUL byte in a comment that reaches the generated code\n"},
      {directives + "/* a note\n  " + nul + " */\n" + function,
       "t.c:\nline 3, column 3: a NUL byte in a comment that reaches the generated code\n"},
      {"/*[[ HEADER_FILE_COMMENT = \"a" + nul + "b\" ]]*/\n",
       "t.c:\nline 1, column 30: a NUL byte in a literal\n"},
      // An escape gives the NUL only once the value is read: the value is
      // reported and the parse goes on.
      {"/*[[ HEADER_FILE_COMMENT = \"a\\x00b\", OUT = \"\\x00\" ]]*/\n int a;\n #b\n",
       "t.c:\nline 1, column 28: a NUL byte in a directive value\nline 1, column 44: a NUL byte in "
       "a directive value\nline 3, column 2: Invalid preprocessor directive\n"},
      {"int f(void) { return \"x" + nul + "\"[0]; }\n",
       "t.c:\nline 1, column 24: a NUL byte in a literal\n"},
  });
}

// ---------------------------------------------------------------------------
// Preprocessor lines

TEST(ParserPreprocessor, DefinesBecomeConstructsInExcludeMode) {
  TemplateFromText parsed(kExclude +
                          "#define TWICE(x) \\\n"
                          "  ((x) * 2)\n"
                          "#define A \\ \n"
                          "int y;\n"
                          "#include <x.h>\n"
                          "#if 1\n"
                          "#define B 2\n"
                          "#endif\n"
                          "int z;\n");
  ASSERT_TRUE(parsed.ok()) << parsed.report();
  const Template& file = parsed.file();
  std::string defines;
  for (const PreprocessorDirective* define : file.defines()) {
    defines += nameOf(define) + ": " + textOf(define) + "|";
  }
  // A backslash followed by a space does not continue the line.  A #define
  // in a conditional group stays in the prologue with the group.
  EXPECT_EQ(defines, "TWICE: #define TWICE(x) \\\n  ((x) * 2)\n|A: #define A \\ \n|");
  ASSERT_EQ(file.globalVarDecls().size(), 2u);
  EXPECT_EQ(nameOf(file.globalVarDecls()[0]), "y");
  EXPECT_EQ(file.prologueText(), "#include <x.h>\n#if 1\n#define B 2\n#endif\n");
  // Every #define, construct or not, is one of the file's macros.
  std::string macros;
  for (const MacroDefinition& macro : file.macros())
    macros += std::string(macro.name) + " ";
  EXPECT_EQ(macros, "TWICE A B ");
}

TEST(ParserPreprocessor, Diagnostics) {
  const std::string invalid = ": Invalid preprocessor directive\n";
  expectReports({
      // A hash outside column 1 is reported and parsing goes on.
      {" #define X 1\n", "t.c:\nline 1, column 2" + invalid},
      {kExclude + "\t#define X 1\n", "t.c:\nline 2, column 2" + invalid},
      {"#define X 1",
       "t.c:\nline 1, column 1" + invalid + "line 1, column 12: unexpected end of file\n"},
      {"int a;\n#include <a.h>",
       "t.c:\nline 2, column 1" + invalid + "line 2, column 15: unexpected end of file\n"},
      {kExclude + "#define X \\\n",
       "t.c:\nline 2, column 1" + invalid + "line 3, column 1: unexpected end of file\n"},
      {kExclude + "#define 5\n", "t.c:\nline 2, column 1" + invalid + "unable to continue\n"},
      // A continued line hides the marker word on its second line.
      {"#define T \\\n  template\n", kNoErrors},
      {"#define T \\ \ntemplate\n",
       "t.c:\nline 2, column 1: template function must be static\nline 2, column 1: invalid "
       "function definition or declaration\nunable to continue\n"},
      // A lexical error after recoverable ones ends the parse at once.
      {" #a\n #b\n #c\n@ #d\n", "t.c:\nline 1, column 2" + invalid + "line 2, column 2" + invalid +
                                    "line 3, column 2" + invalid +
                                    "line 4, column 1: invalid character\n"},
      // A misplaced hash whose line never ends (carriage returns alone end
      // no line) is one problem, reported once.
      {"int a;\r #include <a.h>\r",
       "t.c:\nline 1, column 8" + invalid + "line 1, column 22: unexpected end of file\n"},
      {" #define X 1",
       "t.c:\nline 1, column 2" + invalid + "line 1, column 13: unexpected end of file\n"},
  });
}

// ---------------------------------------------------------------------------
// Typedefs, struct and enum definitions and global variables (exclude mode)

// "global NAME" / "typedef NAME" for each construct of a file that parses,
// the report for one that does not.
std::string declarations(const std::string& declaration) {
  TemplateFromText parsed(kExclude + declaration);
  if (!parsed.ok())
    return parsed.report();
  std::string result;
  for (const GlobalVarDecl* global : parsed.file().globalVarDecls()) {
    result += "global " + nameOf(global) + ";";
  }
  for (const Typedef* type : parsed.file().typedefs()) {
    result += "typedef " + nameOf(type) + ";";
  }
  return result;
}

TEST(ParserDeclarations, ShapesAndDiagnostics) {
  // Many messages are followed by this line, which says that the parse stopped. Input cut off
  // inside an initializer, brackets or a body has the end of the file reported in its place.
  const std::string unable = "unable to continue\n";
  const std::string invalidGlobal = "t.c:\nline 2, column 1: invalid global variable declaration\n";
  const std::string invalidTypedef = "t.c:\nline 2, column 1: invalid typedef\n";
  // A definition is named by its tag and a variable by its own identifier, so an untagged struct
  // followed by origin gives origin. Having both a tag and a variable is refused, with the
  // position at the tag, whereas other refusals point at the start of the declaration. An int x
  // with nothing after it simply cannot go on, but int x = 1 is read to the end and gives a
  // message at column 10.
  const struct {
    const char* declaration;
    std::string expected;
  } cases[] = {
      {"static const unsigned long counter = 0;", "global counter;"},
      {"int *p;", "global p;"},
      {"extern char * *names;", "global names;"},
      {"const struct point origin;", "global origin;"},
      {"char name[16][4];", "global name;"},
      {"int x[2] = { 1, 2 };", "global x;"},
      {"int /* c */ x /// d\n = f(1);", "global x;"},
      {"struct point { int x; int y; };", "global point;"},
      {"enum color { red, green };", "global color;"},
      {"struct { int x; } origin;", "global origin;"},
      {"struct { int x; } *origin;", "global origin;"},
      {"typedef unsigned int count_t;", "typedef count_t;"},
      {"typedef struct { int x; } point_t;", "typedef point_t;"},
      {"typedef struct tag *tag_p;", "typedef tag_p;"},
      {"typedef enum { A, B } ab_t;", "typedef ab_t;"},
      {"typedef char name_t[8];", "typedef name_t;"},
      {"struct point { int x; } origin;",
       "t.c:\nline 2, column 8: a global variable declaration that is combined with a struct or "
       "enum definition cannot contain a tag name\n" +
           unable},
      {"struct point;", "t.c:\nline 2, column 1: invalid struct or enum definition\n" + unable},
      {"struct { int x; };",
       "t.c:\nline 2, column 1: invalid struct or enum definition\n" + unable},
      {"  int x, y;",
       "t.c:\nline 2, column 3: global variables must be declared individually\n" + unable},
      // Parentheses are not tracked: the comma ends the initializer.
      {"int x = larger(a, b);",
       "t.c:\nline 2, column 1: global variables must be declared individually\n" + unable},
      {"int f(void);", invalidGlobal + unable},
      {"const static int x;", invalidGlobal + unable},
      {"static template StepStatus Step();", invalidGlobal + unable},
      {"int;", invalidGlobal + unable},
      {"int *;", invalidGlobal + unable},
      {"int x", invalidGlobal + unable},
      {"int x = 1", invalidGlobal + "line 2, column 10: unexpected end of file\n"},
      {"int x = { 1, 2", invalidGlobal + "line 2, column 15: unexpected end of file\n"},
      {"int x[3", invalidGlobal + "line 2, column 8: unexpected end of file\n"},
      {"struct s { int x;", invalidGlobal + "line 2, column 18: unexpected end of file\n"},
      {"typedef struct tag { int x; } point_t;",
       "t.c:\nline 2, column 16: a typedef that is combined with a struct or enum definition "
       "cannot contain a tag name\n" +
           unable},
      {"typedef const int c_t;", invalidTypedef + unable},
      {"typedef int (*handler_t)(int);", invalidTypedef + unable},
      {"typedef struct { int x; };", invalidTypedef + unable},
      {"typedef int a_t, b_t;",
       "t.c:\nline 2, column 1: typedef types must be declared individually\n" + unable},
      {"typedef struct { int x;", invalidTypedef + "line 2, column 24: unexpected end of file\n"},
  };
  // Each row is parsed on its own, so a row that ends its parse early has no effect on the others.
  for (const auto& testCase : cases) {
    EXPECT_EQ(declarations(testCase.declaration), testCase.expected) << testCase.declaration;
  }
}

// A construct's text runs from the comments directly above it to the blank
// lines after it; a comment after its last line belongs to the next one.
TEST(ParserDeclarations, ConstructTextsIncludeCommentsAboveAndBlankLinesAfter) {
  TemplateFromText parsed(
      kExclude + "/* about x */\n/// more\nint x;\n\n\ntypedef int t; /* after */\nint y;\n");
  ASSERT_TRUE(parsed.ok()) << parsed.report();
  const Template& file = parsed.file();
  ASSERT_EQ(file.globalVarDecls().size(), 2u);
  EXPECT_EQ(textOf(file.globalVarDecls()[0]), "/* about x */\n// more\nint x;\n\n\n");
  EXPECT_EQ(textOf(file.globalVarDecls()[1]), "/* after */\nint y;\n");
  ASSERT_EQ(file.typedefs().size(), 1u);
  EXPECT_EQ(textOf(file.typedefs()[0]), "typedef int t;");
}

// ---------------------------------------------------------------------------
// Template and utility functions

TEST(ParserFunctions, DefinitionsWithPrototypesBecomeFunctions) {
  TemplateFromText parsed(kErrorType +
                          "/// Counts.\n"
                          "template static StepStatus Step(int count);\n"
                          "utility static int helper(void);\n"
                          "\n"
                          "// Developer note.\n"
                          "template static StepStatus Step(int count) { return helper(); }\n"
                          "/* helper */\n"
                          "utility static int helper(void) { return 0; }\n");
  ASSERT_TRUE(parsed.ok()) << parsed.report();
  const Template& file = parsed.file();
  EXPECT_EQ(file.prologueText(), "");
  EXPECT_EQ(omittedTokens(file), "template@3 utility@4 template@7 utility@9");

  ASSERT_EQ(file.templateFunctions().size(), 1u);
  const TemplateFunction* step = file.templateFunctions()[0];
  EXPECT_EQ(nameOf(step), "Step");
  EXPECT_FALSE(step->isInline());
  std::string text;
  step->getDeclarationText(text);
  EXPECT_EQ(text, "// Counts.\nstatic StepStatus Step(int count);");
  EXPECT_EQ(textOf(step), "static StepStatus Step(int count) { return helper(); }\n");
  int line = 0;
  int column = 0;
  step->getPosition(line, column);
  EXPECT_EQ(std::to_string(line) + ":" + std::to_string(column), "6:1");

  const Function* helper = file.utilityFunction("helper");
  ASSERT_NE(helper, nullptr);
  helper->getDeclarationText(text);
  EXPECT_EQ(text, "static int helper(void);");
  EXPECT_EQ(textOf(helper), "/* helper */\nstatic int helper(void) { return 0; }\n");
  EXPECT_EQ(file.utilityFunctions().size(), 1u);

  EXPECT_EQ(file.templateFunction("Step"), step);
  EXPECT_EQ(file.templateFunction("step"), nullptr);
  EXPECT_EQ(file.utilityFunction("Step"), nullptr);
}

// Names are looked up by exact bytes, and of two of one name the first counts:
// the first prototype for each definition, the first definition for a look-up.
TEST(ParserFunctions, OfTwoOfOneNameTheFirstIsFound) {
  TemplateFromText parsed(kErrorType +
                          "template static StepStatus Step(int a);\n"
                          "template static StepStatus Step(int b);\n"
                          "utility static int u(int c);\n"
                          "utility static int u(int d);\n"
                          "template static StepStatus Step(int e) { return 1; }\n"
                          "template static StepStatus Step(int f) { return 2; }\n"
                          "utility static int u(int g) { return 3; }\n"
                          "utility static int u(int h) { return 4; }\n");
  ASSERT_TRUE(parsed.ok()) << parsed.report();
  const Template& file = parsed.file();
  ASSERT_EQ(file.templateFunctions().size(), 2u);
  const TemplateFunction* first = file.templateFunctions()[0];
  std::string text;
  for (const TemplateFunction* each : file.templateFunctions()) {
    each->getDeclarationText(text);
    EXPECT_EQ(text, "static StepStatus Step(int a);");
  }
  const TemplateFunction* found = file.templateFunction("Step");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found, first);
  EXPECT_EQ(textOf(found), "static StepStatus Step(int e) { return 1; }\n");
  const Function* utility = file.utilityFunction("u");
  ASSERT_NE(utility, nullptr);
  utility->getDeclarationText(text);
  EXPECT_EQ(text, "static int u(int c);");
  EXPECT_EQ(textOf(utility), "static int u(int g) { return 3; }\n");
  EXPECT_EQ(file.templateFunction("Ste"), nullptr);
  EXPECT_EQ(file.templateFunction("Step "), nullptr);
}

TEST(ParserFunctions, InlineWordIsOmittedInPrototypeAndDefinition) {
  TemplateFromText parsed(
      "template inline static void S();\ntemplate inline static void S() { }\n");
  ASSERT_TRUE(parsed.ok()) << parsed.report();
  EXPECT_EQ(omittedTokens(parsed.file()), "template@1 inline@1 template@2 inline@2");
  const TemplateFunction* function = parsed.file().templateFunction("S");
  ASSERT_NE(function, nullptr);
  EXPECT_TRUE(function->isInline());
  EXPECT_EQ(textOf(function), "static void S() { }\n");
}

TEST(ParserFunctions, DefinitionWithoutPrototypeIsAnError) {
  TemplateFromText parsed(
      "utility static int f(void) { }\n"
      "template inline static void S() { }\n"
      "template inline static void s();\n");
  EXPECT_EQ(parsed.report(),
            "t.c:\nline 1, column 20: missing prototype for f\n"
            "line 2, column 29: missing prototype for S\n");
  EXPECT_FALSE(parsed.ok());
}

TEST(ParserFunctions, Diagnostics) {
  const std::string invalid = ": invalid function definition or declaration\n";
  const std::string unable = "unable to continue\n";
  // Problems with static, the return type or a missing prototype are reported and the parse goes
  // on, so one function can give two lines. A broken shape ends it. A prototype without a
  // definition is no error. Parameters of utility functions are not taken apart, so a function
  // pointer is accepted there, while void is refused for a template. Parentheses are counted: in
  // f(int (x) the one closing bracket ends the inner pair, so the list runs on to the end of the
  // file.
  expectReports({
      {kErrorType + "template static StepStatus Step(int count) { }\n",
       "t.c:\nline 2, column 28: missing prototype for Step\n"},
      {kErrorType + "template StepStatus Step(void);\n",
       "t.c:\nline 2, column 1: template function must be static\n"
       "line 2, column 26: invalid parameter declaration\n" +
           unable},
      {kErrorType + "template int Step();\n",
       "t.c:\nline 2, column 1: template function must be static\n"
       "line 2, column 1: template must return error type: StepStatus\n"},
      {kErrorType + "static template StepStatus Step();\n",
       "t.c:\nline 2, column 8: template function must be static\n"},
      {kErrorType + "template inline static int Step();\n",
       "t.c:\nline 2, column 1: inline template must return void\n"},
      {"template static int Step();\n",
       "t.c:\nline 1, column 1: cannot validate template return type, missing error type "
       "directive: ERROR_TYPE\n"},
      {kErrorType + "template static StepStatus * Step();\n", kNoErrors},
      {kErrorType + "template static *Step();\n", "t.c:\nline 2, column 1" + invalid + unable},
      {kErrorType + "template static StepStatus 5();\n",
       "t.c:\nline 2, column 1" + invalid + unable},
      {kErrorType + "template static StepStatus Step",
       "t.c:\nline 2, column 1" + invalid + "line 2, column 32: unexpected end of file\n"},
      {kErrorType + "template static StepStatus Step(",
       "t.c:\nline 2, column 1" + invalid + "line 2, column 33: unexpected end of file\n"},
      {kErrorType + "template static StepStatus Step(int a) x",
       "t.c:\nline 2, column 1" + invalid + unable},
      {kErrorType + "template static StepStatus Step(int a) {",
       "t.c:\nline 2, column 1" + invalid + "line 2, column 41: unexpected end of file\n"},
      // Prototype names match exactly.
      {kErrorType + "template static StepStatus step();\ntemplate static StepStatus Step() { }\n",
       "t.c:\nline 3, column 28: missing prototype for Step\n"},
      {"utility int f(void);\n", "t.c:\nline 1, column 1: utility function must be static\n"},
      {"utility static int f(int (*g)(int));\nutility static int f(int (*g)(int)) { return 0; }\n",
       kNoErrors},
      {"utility static int f(int x) = 3;\n", "t.c:\nline 1, column 1" + invalid + unable},
      {"utility static 5();\n", "t.c:\nline 1, column 1" + invalid + unable},
      {"utility static int f",
       "t.c:\nline 1, column 1" + invalid + "line 1, column 21: unexpected end of file\n"},
      {"utility static int f(int (x)",
       "t.c:\nline 1, column 1" + invalid + "line 1, column 29: unexpected end of file\n"},
      {"utility static int f(void);\nutility static int f(void) {",
       "t.c:\nline 2, column 1" + invalid + "line 2, column 29: unexpected end of file\n"},
  });
}

// ---------------------------------------------------------------------------
// Parameters

// One entry per parameter: name(typeText), then *level, [] for an array and
// {keys} of its directives where present.
std::string parameters(const std::string& list) {
  TemplateFromText parsed(kErrorType + "template static StepStatus Step();\n" +
                          "template static StepStatus Step(" + list + ") { }\n");
  if (!parsed.ok())
    return parsed.report();
  if (parsed.file().templateFunctions().empty())
    return "(no function)";
  const TemplateFunction* function = parsed.file().templateFunctions()[0];
  std::string result;
  for (const Parameter* parameter : function->parameters) {
    result += (result.empty() ? "" : "; ") + parameter->name + "(" + parameter->typeText + ")";
    if (parameter->pointerLevel != 0)
      result += "*" + std::to_string(parameter->pointerLevel);
    if (parameter->isArray())
      result += "[]";
    std::string keys;
    for (const Directive* directive : parameter->directives)
      keys += (keys.empty() ? "" : ",") + directive->key;
    if (!keys.empty())
      result += "{" + keys + "}";
  }
  return result;
}

TEST(ParserParameters, TypeTextPointerLevelArraysAndDirectives) {
  // The last identifier is the name and the words before it are the type, so int a b c gives name
  // c and type int a b. A leading const is not part of the type text. Inner blanks and comments
  // stay as written, those at the edge are cut off, and stars count even with blanks between them.
  const struct {
    const char* list;
    const char* expected;
  } cases[] = {
      {"", ""},
      {"const char *name", "name(char)*1"},
      {"unsigned long count", "count(unsigned long)"},
      {"struct point *p, struct point q", "p(struct point)*1; q(struct point)"},
      {"double data[], double m[N + 1]", "data(double)[]; m(double)[]"},
      {"int a b c", "c(int a b)"},
      {"char **argv, const int n", "argv(char)*2; n(int)"},
      {"unsigned  long /* c */ int * * x", "x(unsigned  long /* c */ int)*2"},
      {"int x /*[[ OUT, ARRAY_SIZE = \"4\" ]]*/, int y[] /*[[ INIT = \"y = 0;\" ]]*/",
       "x(int){OUT,ARRAY_SIZE}; y(int)[]{INIT}"},
      {"int x /*[[ OUT ]]*/\n\n    ", "x(int){OUT}"},
  };
  for (const auto& testCase : cases) {
    EXPECT_EQ(parameters(testCase.list), testCase.expected) << testCase.list;
  }
}

TEST(ParserParameters, Diagnostics) {
  // Parameters start in column 33 of line 2.
  const std::string head = kErrorType + "template static StepStatus Step(";
  // Stops right after the opening bracket, so each row supplies the parameters and whatever ends
  // or breaks the list.
  const std::string invalid = ": invalid parameter declaration\n";
  const std::string unable = "unable to continue\n";
  // A malformed parameter is reported where it starts, so for int a, 5 x the column is 40, the
  // start of the second one. Once a parameter is complete, the position is that of the token that
  // should have been a comma or closing bracket. After a directive list nothing else may follow,
  // neither a comment nor array brackets, and both give column 53.
  expectReports({
      {head + "double m[2][2]);",
       "t.c:\nline 2, column 33: two dimensional arrays are not supported\n" + unable},
      {head + "void);", "t.c:\nline 2, column 33" + invalid + unable},
      {head + "int *);", "t.c:\nline 2, column 33" + invalid + unable},
      {head + "int a b *);", "t.c:\nline 2, column 33" + invalid + unable},
      {head + "const *p);", "t.c:\nline 2, column 33" + invalid + unable},
      {head + "int a, 5 x);", "t.c:\nline 2, column 40" + invalid + unable},
      {head + "int a[3",
       "t.c:\nline 2, column 33" + invalid + "line 2, column 40: unexpected end of file\n"},
      {head + "int a;", "t.c:\nline 2, column 38: expected ',' or )\n" + unable},
      {head + "int a /*[[ OUT ]]*/ /* c */);",
       "t.c:\nline 2, column 53: expected ',' or )\n" + unable},
      {head + "int a /*[[ OUT ]]*/ [3]);", "t.c:\nline 2, column 53: expected ',' or )\n" + unable},
      {head + "int a /*[[ 5 ]]*/);",
       "t.c:\nline 2, column 44: expected a key specifier\n" + unable},
  });
}

// ---------------------------------------------------------------------------
// Inline template bodies

struct InlineBody {
  std::string locals;  // names, space separated; the report if the parse failed
  std::string block;   // the local declaration block text
  std::string code;    // the inline code text
  std::string ranges;  // raw text of each local declaration range, "|" after each
};

// Parses an inline template whose body is `body` under a top-level list of
// `directives`.
InlineBody analyse(const std::string& directives, const std::string& body) {
  TemplateFromText parsed("/*[[ " + directives +
                          " ]]*/\n"
                          "template inline static void Step();\n"
                          "template inline static void Step()\n"
                          "{" +
                          body + "}\n");
  if (!parsed.ok())
    return {parsed.report(), "", "", ""};
  if (parsed.file().templateFunctions().empty())
    return {"(no function)", "", "", ""};
  const TemplateFunction* function = parsed.file().templateFunctions()[0];
  InlineBody result;
  for (const LocalVarDecl* local : function->localVarDecls) {
    result.locals += (result.locals.empty() ? "" : " ") + local->name;
  }
  for (const auto& [first, end] : function->localVarDeclRanges) {
    for (uint32_t index = first; index < end; ++index)
      result.ranges += parsed.file().tokens()[index].text;
    result.ranges += "|";
  }
  function->getLocalVarDeclBlockText({}, result.block);
  function->getInlineCodeText({}, result.code);
  return result;
}

// Leaves out ERROR_LABEL, so that a body can be analysed with and without a label by adding one
// more entry.
const std::string kErrorVariable = "ERROR_TYPE = \"StepStatus\", ERROR_VARNAME = \"error\"";

TEST(ParserInlineBody, LocalsDeclarationBlockAndCode) {
  // With a label the code ends before it, and the blank lines in front of the label go too;
  // without one the label is ordinary code. In the second row the error variable is missing from
  // locals and block alike, as its declaration is not to be repeated. Indentation is kept for text
  // that starts its line, but for a body on one line the block is int i; and the code i = 1;
  // without outer blanks.
  const struct {
    const char* body;
    const char* locals;
    const char* block;
    const char* codeWithLabel;     // with ERROR_LABEL "Error"
    const char* codeWithoutLabel;  // without ERROR_LABEL
  } cases[] = {
      {"", "", "", "", ""},
      {"\n    int i, j; double x;\n    i = 0;\n", "i j x", "    int i, j; double x;\n",
       "    i = 0;\n", "    i = 0;\n"},
      {"\n    StepStatus error = 0;\n    int count;\n\n    count = 1;\n    /* step */\n\nError:\n"
       "    return;\n",
       "count", "    int count;\n", "    count = 1;\n    /* step */\n",
       "    count = 1;\n    /* step */\n\nError:\n    return;\n"},
      {"\n    StepStatus a, error, b;\n    f();\n", "a b", "    StepStatus a, b;\n", "    f();\n",
       "    f();\n"},
      {"\n    static int calls = 0; /* n */\n    const char *p, **q, v[3];\n    calls++;\n",
       "calls p q v", "    static int calls = 0; /* n */\n    const char *p, **q, v[3];\n",
       "    calls++;\n", "    calls++;\n"},
      {" int i; i = 1; ", "i", "int i;", "i = 1;", "i = 1;"},
      // Blank lines and developer comments before the code are not part of it.
      {"\n    int i;\n\n    // dev\n    i = 0;\n", "i", "    int i;\n", "    i = 0;\n",
       "    i = 0;\n"},
      // The label is an identifier followed by a colon.
      {"\n    Error = 1;\n    goto Error;\nError :\n", "", "", "    Error = 1;\n    goto Error;\n",
       "    Error = 1;\n    goto Error;\nError :\n"},
      // Trailing blank lines and developer comments end the code; a C style
      // or three-slash comment keeps its line in it.
      {"\n    x();\n\n    // dev\n\n", "", "", "    x();\n", "    x();\n"},
      {"\n    x();\n    /// doc\n", "", "", "    x();\n    // doc\n", "    x();\n    // doc\n"},
      {"\n    x(); /* c */", "", "", "    x(); /* c */", "    x(); /* c */"},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.body);
    // The same body is analysed twice, with and without the label. Locals and block must come out
    // equal both times, since the label affects the code alone.
    const InlineBody withLabel =
        analyse(kErrorVariable + ", ERROR_LABEL = \"Error\"", testCase.body);
    EXPECT_EQ(withLabel.locals, testCase.locals);
    EXPECT_EQ(withLabel.block, testCase.block);
    EXPECT_EQ(withLabel.code, testCase.codeWithLabel);
    const InlineBody withoutLabel = analyse(kErrorVariable, testCase.body);
    EXPECT_EQ(withoutLabel.locals, testCase.locals);
    EXPECT_EQ(withoutLabel.block, testCase.block);
    EXPECT_EQ(withoutLabel.code, testCase.codeWithoutLabel);
  }
}

// The error variable's declarator and the separator before it are left out;
// adjacent ranges are merged, within a statement and across statements.
TEST(ParserInlineBody, DeclarationRangesLeaveOutTheErrorVariable) {
  // If the error variable comes first, there is no separator before it, and the one after it goes
  // instead: StepStatus error, a; gives the two ranges StepStatus and a;. If it is the only
  // variable, the entire statement is dropped, line break included, which splits the ranges of the
  // statements around it.
  const struct {
    const char* body;
    const char* ranges;
    const char* block;  // the ranges written as one text
  } cases[] = {
      {"\n    int i, j; double x;\n    i = 0;\n", "    int i, j; double x;\n|",
       "    int i, j; double x;\n"},
      {"\n    StepStatus a, error, b;\n    f();\n", "    StepStatus a|, b;\n|",
       "    StepStatus a, b;\n"},
      {"\n    StepStatus error, a;\n", "    StepStatus |a;\n|", "    StepStatus a;\n"},
      {"\n    int i;\n    StepStatus error;\n    int j;\n", "    int i;\n|    int j;\n|",
       "    int i;\n    int j;\n"},
  };
  for (const auto& testCase : cases) {
    // No label is set, because ranges and block do not depend on it.
    const InlineBody analysed = analyse(kErrorVariable, testCase.body);
    EXPECT_EQ(analysed.ranges, testCase.ranges) << testCase.body;
    EXPECT_EQ(analysed.block, testCase.block) << testCase.body;
  }
}

TEST(ParserInlineBody, ErrorVariableRules) {
  // The column is that of the variable name, not of the type or star: behind four blanks, int and
  // a space it is 9, and with a star after StepStatus it is 17. The line is 5 for these bodies
  // because they begin with a line break.
  const auto report = [](int column) {
    return "t.c:\nline 5, column " + std::to_string(column) +
           ": invalid local error variable declaration: error\nunable to continue\n";
  };
  const std::string varNameOnly = "ERROR_VARNAME = \"error\"";
  // The error variable must be a plain variable of the error type: a pointer, an array, const or
  // static is refused. A mere initializer is accepted elsewhere, so in the sixth row it is static
  // that causes the message.
  const struct {
    std::string directives;
    const char* body;
    std::string locals;  // or the report
  } cases[] = {
      {kErrorVariable, "\n    int error;\n", report(9)},
      {kErrorVariable, "\n    StepStatus *error;\n", report(17)},
      {kErrorVariable, "\n    StepStatus error[2];\n", report(16)},
      {kErrorVariable, "\n    const StepStatus error;\n", report(22)},
      {kErrorVariable, "\n    static StepStatus error = 0;\n", report(23)},
      {kErrorVariable, "\n    StepStatus a, *error;\n", report(20)},
      // Without an error type the type is not checked, the rest still is.
      {varNameOnly, "\n    int error;\n    long n;\n", "n"},
      {varNameOnly, "\n    int *error;\n", report(10)},
      {varNameOnly, "\n    int error[2];\n", report(9)},
      {varNameOnly, "\n    const int error;\n", report(15)},
      // Without an error variable name, error is a local like any other.
      {"ERROR_TYPE = \"StepStatus\"", "\n    int error;\n", "error"},
  };
  for (const auto& testCase : cases) {
    // Accepted rows list the locals, and there the error variable itself is left out: with int
    // error; and long n; the result is n.
    EXPECT_EQ(analyse(testCase.directives, testCase.body).locals, testCase.locals)
        << testCase.directives << testCase.body;
  }
}

// ---------------------------------------------------------------------------
// Lists

// The names of a list's constructs, in its order.
template <typename T>
std::string namesIn(std::span<const T* const> constructs) {
  std::string names;
  for (const T* construct : constructs)
    names += nameOf(construct) + " ";
  return names;
}

TEST(ParserLists, EachKindInTheOrderOfTheFile) {
  TemplateFromText parsed(
      "/*[[ EXCLUDE_UNREFERENCED_CONSTRUCTS, ERROR_TYPE = \"int\", ERROR_VARNAME = \"e\" ]]*/\n"
      "#define ONE 1\n#define TWO 2\n"
      "typedef int t1;\ntypedef int t2;\n"
      "int g1;\nint g2;\n"
      "utility static int u1(void);\nutility static int u2(void);\n"
      "template static int s1();\ntemplate inline static void s2();\n"
      "utility static int u1(void) { return 0; }\nutility static int u2(void) { return 1; }\n"
      "template static int s1(int a, int b) { return a; }\n"
      "template inline static void s2() { int x, y; }\n");
  ASSERT_TRUE(parsed.ok()) << parsed.report();
  const Template& file = parsed.file();
  std::string keys;
  for (const Directive* directive : file.directives())
    keys += directive->key + " ";
  EXPECT_EQ(keys, "EXCLUDE_UNREFERENCED_CONSTRUCTS ERROR_TYPE ERROR_VARNAME ");
  EXPECT_EQ(namesIn(file.defines()), "ONE TWO ");
  EXPECT_EQ(namesIn(file.typedefs()), "t1 t2 ");
  EXPECT_EQ(namesIn(file.globalVarDecls()), "g1 g2 ");
  EXPECT_EQ(namesIn(file.utilityFunctions()), "u1 u2 ");
  EXPECT_EQ(namesIn(file.templateFunctions()), "s1 s2 ");

  const TemplateFunction* s1 = file.templateFunction("s1");
  const TemplateFunction* s2 = file.templateFunction("s2");
  ASSERT_TRUE(s1 != nullptr && s2 != nullptr);
  std::string members;
  for (const Parameter* parameter : s1->parameters)
    members += parameter->name + " ";
  for (const LocalVarDecl* local : s2->localVarDecls)
    members += local->name + " ";
  EXPECT_EQ(members, "a b x y ");
}

TEST(ParserLists, AnEmptyFileHasEmptyLists) {
  TemplateFromText parsed("");
  ASSERT_TRUE(parsed.ok()) << parsed.report();
  const Template& file = parsed.file();
  EXPECT_TRUE(file.directives().empty());
  EXPECT_TRUE(file.utilityFunctions().empty());
  EXPECT_TRUE(file.templateFunctions().empty());
  EXPECT_TRUE(file.defines().empty());
  EXPECT_TRUE(file.globalVarDecls().empty());
  EXPECT_TRUE(file.typedefs().empty());
  EXPECT_EQ(file.prologueText(), "");
  EXPECT_EQ(parsed.report(), kNoErrors);
}

}  // namespace
}  // namespace CCodeGenerator
