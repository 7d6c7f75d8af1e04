#include "frontend/template_lint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/test_template_file.h"
#include "testsupport/program_run.h"

namespace CCodeGenerator {
namespace {

using testing::TemplateFromText;

// One line per warning: "LINE:COLUMN: MESSAGE", or the message alone.
std::string rendered(const std::vector<TemplateWarning>& warnings) {
  std::string text;
  for (const TemplateWarning& warning : warnings) {
    // A warning about the whole file gets no prefix, so its expected line starts directly with the
    // message.
    if (warning.hasPosition)
      text += std::to_string(warning.line) + ":" + std::to_string(warning.column) + ": ";
    // The newline ends every warning, the last one too; an empty list therefore gives "", which is
    // what a case without warnings expects.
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

// Puts a carriage return before each line feed, so "a\nb" grows from three characters to four. The
// input must have plain line feeds; one that already had CRLF would get a second carriage return.
std::string withCrLf(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n')
      out += '\r';
    out += c;
  }
  return out;
}

// Ends with a newline because rendered adds one, and has no position because the warning concerns
// the whole file.
constexpr const char* kNoTemplate =
    "the template defines no template function, so no step can use it\n";
// Starts at the colon after the column, so that a case can put its own position in front: "7:9"
// and this text make one full line. It is a plain pointer, so one operand next to it must be a
// std::string for + to join them.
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
       "#define check(call) (call)\n"
       "template static int F(int a[], int n, int *o, int *p, int q, struct tm r, int s);\n"
       "template static int F(int a[] /*[[ ARRAY_SIZE = \"8\", SIZE_PARAM = \"n\" ]]*/, int n,\n"
       "    int *o /*[[ OUT, INITIAL_VALUE = \"0\" ]]*/, int *p /*[[ INIT = \"i\", DISCARD = "
       "\"d\" ]]*/,\n"
       "    int q /*[[ ENUM = \"e\" ]]*/, struct tm r /*[[ TM ]]*/, int s)\n"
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
       "4:16: TM makes \"c\" a time stamp, a structure of nine int fields such as struct tm, but "
       "it is declared int\n"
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
      {"a directive list in a prototype is not read; the definition's are",
       "/*[[ ERROR_TYPE = \"int\" ]]*/\n"
       "template static int F(int *a /*[[ OUT ]]*/, int n /*[[ ENUM = \"x\" ]]*/);\n"
       "template static int F(int *a /*[[ OUT ]]*/, int n) { return 0; }\n",
       "2:30: a directive list in the prototype of F is not read: write it on the parameter in "
       "the definition\n"
       "2:51: a directive list in the prototype of F is not read: write it on the parameter in "
       "the definition\n"},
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
// The engine's and the front end's fixtures leave their error macro and
// first value to the reader, and say so.
TEST(TemplateLint, TheBundledTemplatesHaveNoWarnings) {
  const std::string undeclared =
      ", which neither the template nor a header beside it declares; the generated function "
      "uses it, so another header must\n";
  const struct {
    const char* path;
    std::string expected;
  } cases[] = {
      {"examples/acquire.c", ""},
      {"examples/daq/daq.c", ""},
      {"examples/daq/filters.c", ""},
      {"testdata/engine/acquire.c", "1:51: ERROR_MACRO names \"errChk\"" + undeclared},
      {"testdata/frontend/exclude_mode.c", "2:58: ERROR_INIT names \"STEP_OK\"" + undeclared +
                                               "3:6: ERROR_MACRO names \"stepCheck\"" + undeclared},
      // Its prototype carries an INITIAL_VALUE that the definition lacks.
      {"testdata/frontend/prologue_mode.c",
       "1:52: ERROR_MACRO names \"check\"" + undeclared +
           "11:56: a directive list in the prototype of OpenDevice is not read: write it on the "
           "parameter in the definition\n"},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.path);
    CCodeGenErrorManager errors;
    const std::unique_ptr<const Template> parsed =
        parseTemplate(std::string(ORVEK_SOURCE_DIR) + "/" + testCase.path, errors);
    ASSERT_NE(parsed, nullptr) << errors.buildReport();
    EXPECT_EQ(rendered(lintTemplate(*parsed)), testCase.expected);
  }
}

// Directives that name what the template does not declare, or that do not
// fit their parameter's declaration.
TEST(TemplateLint, DirectivesThatNameNothingOrDoNotFitTheirParameter) {
  const std::string head =
      "/*[[ ERROR_TYPE = \"Status\", ERROR_VARNAME = \"e\", ERROR_MACRO = \"check\",\n"
      "     ERROR_LABEL = \"Done\", ERROR_INIT = \"STATUS_OK\" ]]*/\n";
  const std::string declarations =
      "typedef int Status;\n"
      "#define STATUS_OK 0\n"
      "#define check(call) (call)\n"
      "#define MAX_SAMPLES 64\n"
      "static int rounds = 2;\n";
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"sizes named by a parameter, a #define, a global and C's own words",
       head + declarations +
           "template static Status F(double a[], double b[], double c[], int n, Stamp t,\n"
           "    struct tm u, double *o, double p[]);\n"
           "template static Status F(double a[] /*[[ ARRAY_SIZE = \"n * 2\", SIZE_PARAM = \"n\" "
           "]]*/,\n"
           "    double b[] /*[[ ARRAY_SIZE = \"MAX_SAMPLES\" ]]*/,\n"
           "    double c[] /*[[ ARRAY_SIZE = \"rounds + sizeof (int)\" ]]*/, int n,\n"
           "    Stamp t /*[[ TM ]]*/, struct tm u /*[[ TM ]]*/, double *o /*[[ OUT ]]*/,\n"
           "    double p[] /*[[ OUT ]]*/)\n"
           "{\n"
           "    return 0;\n"
           "}\n",
       ""},
      {"an ARRAY_SIZE and a SIZE_PARAM that name nothing",
       head + declarations +
           "template static Status F(double a[], int count);\n"
           "template static Status F(double a[] /*[[ ARRAY_SIZE = \"MAX_SAMPELS\",\n"
           "    SIZE_PARAM = \"cuont\" ]]*/, int count)\n"
           "{\n"
           "    return 0;\n"
           "}\n",
       "9:42: ARRAY_SIZE of \"a\" names \"MAX_SAMPELS\", which is no parameter of \"F\", and "
       "which neither the template nor a header beside it declares\n"
       "10:5: SIZE_PARAM of \"a\" names \"cuont\", which is no parameter of \"F\"; did you mean "
       "\"count\"?\n"},
      {"an ARRAY_SIZE close to a parameter's name",
       head + declarations +
           "template static Status F(double a[], int count);\n"
           "template static Status F(double a[] /*[[ ARRAY_SIZE = \"cont\" ]]*/, int count)\n"
           "{\n"
           "    return 0;\n"
           "}\n",
       "9:42: ARRAY_SIZE of \"a\" names \"cont\", which is no parameter of \"F\", and which "
       "neither the template nor a header beside it declares; did you mean \"count\"?\n"},
      {"OUT on a scalar; TM on what C defines as no structure",
       head + declarations +
           "template static Status F(int n, int t, double *p, double a[]);\n"
           "template static Status F(int n /*[[ OUT ]]*/, int t /*[[ TM ]]*/,\n"
           "    double *p /*[[ TM ]]*/, double a[] /*[[ TM ]]*/)\n"
           "{\n"
           "    return 0;\n"
           "}\n",
       "9:37: OUT makes \"n\" an output that the step passes by its address, but it is declared "
       "int, which is neither a pointer nor an array\n"
       "9:58: TM makes \"t\" a time stamp, a structure of nine int fields such as struct tm, but "
       "it is declared int\n"
       "10:20: TM makes \"p\" a time stamp, a structure of nine int fields such as struct tm, but "
       "it is declared double*\n"
       "10:45: TM makes \"a\" a time stamp, a structure of nine int fields such as struct tm, but "
       "it is declared double[]\n"},
      {"error directives that name what the template does not declare",
       head + "template static Status F(int n);\n"
              "template static Status F(int n)\n"
              "{\n"
              "    return n;\n"
              "}\n",
       "1:6: ERROR_TYPE names \"Status\", which neither the template nor a header beside it "
       "declares; the generated function uses it, so another header must\n"
       "1:50: ERROR_MACRO names \"check\", which neither the template nor a header beside it "
       "declares; the generated function uses it, so another header must\n"
       "2:28: ERROR_INIT names \"STATUS_OK\", which neither the template nor a header beside it "
       "declares; the generated function uses it, so another header must\n"},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    EXPECT_EQ(lintText(testCase.text), testCase.expected);
  }
}

// A template in a folder of its own, with headers beside it.
class TemplateBesideHeaders {
 public:
  void write(const std::string& name, const std::string& text) { folder_.write(name, text); }
  std::string lintAlone() const {
    CCodeGenErrorManager errors;
    const std::unique_ptr<const Template> parsed = parseTemplate(folder_.file("step.c"), errors);
    EXPECT_NE(parsed, nullptr) << errors.buildReport();
    return parsed ? rendered(lintTemplateAlone(*parsed)) : "(does not parse)";
  }

 private:
  orvek_testing::ScratchFolder folder_;
};

// What only the template alone is warned about: generate fails without the
// directives, and warns about the copies it writes.
TEST(TemplateLint, TheTemplateAloneGetsWhatNoTaskCanGenerateOrCompile) {
  const std::string copies =
      "template static int F(double d[], double e[], double *s);\n"
      "template static int F(double d[] /*[[ OUT, ARRAY_SIZE = \"8\" ]]*/,\n"
      "    double e[] /*[[ OUT ]]*/, double *s /*[[ OUT ]]*/)\n"
      "{\n"
      "    return 0;\n"
      "}\n";
  const std::string memcpyWarning =
      ": the generated function copies the output array \"d\" with memcpy, since it has an "
      "ARRAY_SIZE, but the template does not include <string.h>, which declares memcpy\n";
  struct Case {
    const char* name;
    std::string text;
    std::string header;  // device.h beside the template
    std::string expected;
  };
  const Case cases[] = {
      {"directives that generation needs",
       "/*[[ ERROR_TYPE = \"int\", ERROR_VARNAME = \"e\" ]]*/\n"
       "template static int F(int n);\ntemplate static int F(int n) { return n; }\n",
       "",
       "the template has no ERROR_MACRO or ERROR_LABEL directive, which generation needs, so no "
       "step can be generated from it\n"},
      {"an output array copied with memcpy, without <string.h>",
       "/*[[ ERROR_TYPE = \"int\", ERROR_VARNAME = \"e\", ERROR_MACRO = \"check\",\n"
       "     ERROR_LABEL = \"Done\" ]]*/\n"
       "#include <stdlib.h>\n#include \"device.h\"\n" +
           copies,
       "#define check(call) (call)\n", "6:44" + memcpyWarning},
      {"<string.h> included by the template",
       "/*[[ ERROR_TYPE = \"int\", ERROR_VARNAME = \"e\", ERROR_MACRO = \"check\",\n"
       "     ERROR_LABEL = \"Done\" ]]*/\n"
       "#include <string.h>\n#include \"device.h\"\n" +
           copies,
       "#define check(call) (call)\n", ""},
      {"<string.h> included by a header beside it",
       "/*[[ ERROR_TYPE = \"int\", ERROR_VARNAME = \"e\", ERROR_MACRO = \"check\",\n"
       "     ERROR_LABEL = \"Done\" ]]*/\n"
       "#include \"device.h\"\n" +
           copies,
       "#include <string.h>\n#define check(call) (call)\n", ""},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    TemplateBesideHeaders files;
    files.write("step.c", testCase.text);
    files.write("device.h", testCase.header);
    EXPECT_EQ(files.lintAlone(), testCase.expected);
  }
}

}  // namespace
}  // namespace CCodeGenerator
