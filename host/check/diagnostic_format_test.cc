#include "host/check/diagnostic_format.h"

#include <gtest/gtest.h>

#include <string>

#include "frontend/template_check.h"
#include "frontend/test_template_file.h"

namespace OrvekHost {
namespace {

using CCodeGenerator::Diagnostic;

Diagnostic positioned(int line, int column, const std::string& message) {
  Diagnostic diagnostic;
  diagnostic.hasPosition = true;
  diagnostic.line = line;
  diagnostic.column = column;
  diagnostic.message = message;
  return diagnostic;
}

Diagnostic unpositioned(const std::string& message) {
  Diagnostic diagnostic;
  diagnostic.message = message;
  return diagnostic;
}

TEST(DiagnosticFormatTest, OneDiagnosticPerLineWithOrWithoutPosition) {
  struct Case {
    Diagnostic diagnostic;
    std::string expected;
  };
  const Case cases[] = {
      {positioned(12, 5, "template function must be static"),
       "dir/step.c:12:5: error: template function must be static\n"},
      {positioned(1, 1, "invalid character"), "dir/step.c:1:1: error: invalid character\n"},
      {unpositioned("unable to continue"), "dir/step.c: error: unable to continue\n"},
      // A record without a position ignores whatever line and column it holds.
      {[] {
         Diagnostic diagnostic = unpositioned("unable to open file");
         diagnostic.line = 3;
         diagnostic.column = 7;
         return diagnostic;
       }(),
       "dir/step.c: error: unable to open file\n"},
  };
  for (const Case& testCase : cases) {
    EXPECT_EQ(formatGccDiagnostic("dir/step.c", testCase.diagnostic), testCase.expected);
  }
}

TEST(DiagnosticFormatTest, ListKeepsOrderAndRepeats) {
  const std::vector<Diagnostic> diagnostics = {
      positioned(2, 1, "template function must be static"),
      positioned(2, 1, "template function must be static"),
      positioned(2, 19, "invalid parameter declaration"),
      unpositioned("unable to continue"),
  };
  EXPECT_EQ(formatGccDiagnostics("t.c", diagnostics),
            "t.c:2:1: error: template function must be static\n"
            "t.c:2:1: error: template function must be static\n"
            "t.c:2:19: error: invalid parameter declaration\n"
            "t.c: error: unable to continue\n");
  EXPECT_EQ(formatGccDiagnostics("t.c", {}), "");
}

// `count` prototypes that are neither static nor of the error type: two
// errors each.
std::string twoErrorsEach(int count) {
  std::string text = "/*[[ ERROR_TYPE = \"int\" ]]*/\n";
  for (int i = 0; i < count; ++i)
    text += "template long F" + std::to_string(i) + "();\n";
  return text;
}

std::string twoErrorsEachReport(int count) {
  std::string text;
  for (int line = 2; line < count + 2; ++line) {
    text += "t.c:" + std::to_string(line) + ":1: error: template function must be static\n";
    text += "t.c:" + std::to_string(line) + ":1: error: template must return error type: int\n";
  }
  return text;
}

// The whole report of `check --format=gcc` for a template file.
TEST(DiagnosticFormatTest, CheckReportOfATemplateFile) {
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"a valid template without warnings",
       "/*[[ ERROR_TYPE = \"int\", ERROR_VARNAME = \"e\", ERROR_MACRO = \"check\",\n"
       "     ERROR_LABEL = \"Done\" ]]*/\n"
       "#define check(call) (call)\n"
       "template static int F(int *a);\n"
       "template static int F(int *a /*[[ OUT ]]*/) { return 0; }\n",
       ""},
      {"a valid template that no task can generate",
       "/*[[ ERROR_TYPE = \"int\" ]]*/\n"
       "template static int F(int *a);\n"
       "template static int F(int *a /*[[ OUT ]]*/) { return 0; }\n",
       "t.c: warning: the template has no ERROR_VARNAME, ERROR_MACRO or ERROR_LABEL directive, "
       "which generation needs, so no step can be generated from it\n"},
      {"warnings of a valid template, with and without position",
       "/*[[ ERROR_TYPE = \"int\", ERROR_LABLE = \"Error\" ]]*/\n"
       "template static int F(int *a);\n",
       "t.c: warning: the template defines no template function, so no step can use it\n"
       "t.c:1:26: warning: unknown directive \"ERROR_LABLE\" is ignored; did you mean "
       "\"ERROR_LABEL\"?\n"},
      {"errors only: a template with errors gets no warnings",
       "/*[[ ERROR_TYPE = \"int\", OTU ]]*/\n"
       "template long F();\n",
       "t.c:2:1: error: template function must be static\n"
       "t.c:2:1: error: template must return error type: int\n"},
      {"ten errors are all reported at the end of the file, without a note", twoErrorsEach(5),
       twoErrorsEachReport(5)},
      {"the eleventh error stops the parse; a last note says so", twoErrorsEach(6),
       twoErrorsEachReport(5) +
           "t.c:7:1: error: template function must be static\n"
           "t.c: note: stopped after 11 errors, more than the limit of 10; fix these and check "
           "again\n"},
      {"eleven lines, the last a fatal error after ten: no note",
       twoErrorsEach(4) + "template static long G(int 5);\n",
       twoErrorsEachReport(4) + "t.c:6:1: error: template must return error type: int\n"
                                "t.c:6:24: error: invalid parameter declaration\n"
                                "t.c: error: unable to continue\n"},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    const CCodeGenerator::testing::TemporaryFile file(testCase.text);
    EXPECT_EQ(formatGccCheckReport("t.c", CCodeGenerator::checkTemplateFile(file.path())),
              testCase.expected);
  }
}

}  // namespace
}  // namespace OrvekHost
