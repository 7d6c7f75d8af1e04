#include "frontend/template_lint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/test_template_file.h"

namespace CCodeGenerator {
namespace {

using testing::TemplateFromText;

// One line per warning: "LINE:COLUMN: MESSAGE", or the message alone.
std::string rendered(const std::vector<TemplateWarning>& warnings) {
  std::string text;
  for (const TemplateWarning& warning : warnings) {
    if (warning.hasPosition)
      text += std::to_string(warning.line) + ":" + std::to_string(warning.column) + ": ";
    text += warning.message + "\n";
  }
  return text;
}

std::string lintText(const std::string& text) {
  TemplateFromText parsed(text);
  EXPECT_TRUE(parsed.ok()) << parsed.report();
  if (!parsed.ok())
    return "(does not parse)";
  return rendered(lintTemplate(parsed.file()));
}

std::string withCrLf(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n')
      out += '\r';
    out += c;
  }
  return out;
}

constexpr const char* kNoTemplate =
    "the template defines no template function, so no step can use it\n";
constexpr const char* kReturnInAverage =
    ": \"return\" in the inline template Average: its code is copied into the generated "
    "function, which returns the error type, so leaving early skips the remaining steps and "
    "their clean-up\n";

// An inline template; ERROR_LABEL ends the code that is copied.
const std::string kInlineHead =
    "/*[[ ERROR_TYPE = \"int\", ERROR_VARNAME = \"error\", ERROR_LABEL = \"Error\" ]]*/\n"
    "template inline static void Average(int n, int *mean);\n"
    "template inline static void Average(int n, int *mean /*[[ OUT ]]*/)\n"
    "{\n";

TEST(TemplateLint, WarnsAboutWhatAValidTemplateGetsWrong) {
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"every key known and in its place; a step template may return",
       "/*[[ ERROR_TYPE = \"int\", ERROR_VARNAME = \"e\", ERROR_INIT = \"0\",\n"
       "     ERROR_MACRO = \"check\", ERROR_LABEL = \"Error\", AUTO_GEN_ARRAY_SIZE_PARAMS,\n"
       "     BEFORE_GENERATED_FUNCTION_COMMENT = \"b\", AFTER_GENERATED_FUNCTION_COMMENT = \"a\",\n"
       "     HEADER_FILE_COMMENT = \"h\", ADD_TO_INCLUDE_BEFORE = \"x\",\n"
       "     ADD_TO_INCLUDE_AFTER = \"y\" ]]*/\n"
       "template static int F(int a[], int n, int *o, int *p, int q, int r, int s);\n"
       "template static int F(int a[] /*[[ ARRAY_SIZE = \"8\", SIZE_PARAM = \"n\" ]]*/, int n,\n"
       "    int *o /*[[ OUT, INITIAL_VALUE = \"0\" ]]*/, int *p /*[[ INIT = \"i\", DISCARD = "
       "\"d\" ]]*/,\n"
       "    int q /*[[ ENUM = \"e\" ]]*/, int r /*[[ TM ]]*/, int s)\n"
       "{\n"
       "    return a[0];\n"
       "}\n",
       ""},
      {"unknown parameter keys, with a suggestion where one is close; keys compare exactly",
       "/*[[ ERROR_TYPE = \"int\" ]]*/\n"
       "template static int F(int *a, int *b, int c);\n"
       "template static int F(int *a /*[[ OTU ]]*/, int *b /*[[ out ]]*/,\n"
       "    int c /*[[ TM, FROB = \"1\" ]]*/)\n"
       "{\n"
       "    return 0;\n"
       "}\n",
       "3:35: unknown directive \"OTU\" is ignored; did you mean \"OUT\"?\n"
       "3:57: unknown directive \"out\" is ignored; did you mean \"OUT\"?\n"
       "4:20: unknown directive \"FROB\" is ignored\n"},
      {"unknown file-level keys; a misspelt parameter key is suggested when no file-level one is",
       "/*[[ ERROR_TYPE = \"int\", ERROR_LABLE = \"Error\",\n"
       "  ARRAYSIZE = \"4\" ]]*/\n"
       "template static int F();\n"
       "template static int F() { return 0; }\n",
       "1:26: unknown directive \"ERROR_LABLE\" is ignored; did you mean \"ERROR_LABEL\"?\n"
       "2:3: unknown directive \"ARRAYSIZE\" is ignored; did you mean \"ARRAY_SIZE\"?\n"},
      {"keys of the other kind of list have no effect where they stand",
       "/*[[ ERROR_TYPE = \"int\", OUT ]]*/\n"
       "template static int F(int *a);\n"
       "template static int F(int *a /*[[ ERROR_LABEL = \"Error\", OUT ]]*/)\n"
       "{\n"
       "    return 0;\n"
       "}\n",
       "1:26: \"OUT\" is a parameter directive and is ignored in a file-level directive list\n"
       "3:35: \"ERROR_LABEL\" is a file-level directive and is ignored on a parameter\n"},
      {"a return in the copied code of an inline template; the one after the label is not copied",
       kInlineHead + "    int error = 0;\n"
                     "    if (n == 0)\n"
                     "        return;\n"
                     "    /* return */ *mean = n; // return\n"
                     "    if (n < 0) { return; }\n"
                     "Error:\n"
                     "    return;\n"
                     "}\n",
       "7:9" + std::string(kReturnInAverage) + "9:18" + kReturnInAverage},
      {"without an error label the whole body is copied",
       "/*[[ ERROR_TYPE = \"int\" ]]*/\n"
       "template inline static void Average(int n);\n"
       "template inline static void Average(int n)\n"
       "{\n"
       "    const char *returned = \"return\";\n"
       "    return;\n"
       "}\n",
       "6:5" + std::string(kReturnInAverage)},
      {"a file with prototypes and helpers but no template definition",
       "/*[[ ERROR_TYPE = \"int\" ]]*/\n"
       "template static int F();\n"
       "utility static int g(void);\n"
       "utility static int g(void) { return 1; }\n",
       kNoTemplate},
      {"an empty file", "", kNoTemplate},
      {"in source order, the warning about the whole file first",
       "/*[[ ERROR_TYPE = \"int\" ]]*/\n"
       "template static int F();\n"
       "/*[[ ERROR_VARNAM = \"e\" ]]*/\n",
       std::string(kNoTemplate) + "3:6: unknown directive \"ERROR_VARNAM\" is ignored; did you " +
           "mean \"ERROR_VARNAME\"?\n"},
      {"warnings of all kinds interleave by position",
       "/*[[ ERROR_TYPE = \"int\" ]]*/\n" +
           std::string("template inline static void Average(int n, int *mean);\n") +
           "template inline static void Average(int n /*[[ INITIAL_VALU = \"1\" ]]*/, int *mean)\n"
           "{\n"
           "    return;\n"
           "}\n"
           "/*[[ HEADER_FILE_COMENT = \"h\" ]]*/\n"
           "template inline static void Other(int n);\n"
           "template inline static void Other(int n /*[[ ENUMS = \"x\" ]]*/) { }\n",
       "3:48: unknown directive \"INITIAL_VALU\" is ignored; did you mean \"INITIAL_VALUE\"?\n"
       "5:5" +
           std::string(kReturnInAverage) +
           "7:6: unknown directive \"HEADER_FILE_COMENT\" is ignored; did you mean "
           "\"HEADER_FILE_COMMENT\"?\n"
           "9:46: unknown directive \"ENUMS\" is ignored; did you mean \"ENUM\"?\n"},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    EXPECT_EQ(lintText(testCase.text), testCase.expected);
    // Line ends do not move positions.
    EXPECT_EQ(lintText(withCrLf(testCase.text)), testCase.expected);
  }
}

// The bundled templates are written the way templates should be: the linter
// must find nothing in them (the inline DaqAverage returns after its label).
TEST(TemplateLint, TheBundledTemplatesHaveNoWarnings) {
  for (const char* path : {"examples/acquire.c", "examples/daq/daq.c", "examples/daq/filters.c",
                           "testdata/engine/acquire.c", "testdata/frontend/exclude_mode.c",
                           "testdata/frontend/prologue_mode.c"}) {
    SCOPED_TRACE(path);
    CCodeGenErrorManager errors;
    const std::unique_ptr<const Template> parsed =
        parseTemplate(std::string(ORVEK_SOURCE_DIR) + "/" + path, errors);
    ASSERT_NE(parsed, nullptr) << errors.buildReport();
    EXPECT_EQ(rendered(lintTemplate(*parsed)), "");
  }
}

}  // namespace
}  // namespace CCodeGenerator
