#include "host/diagnostic_format.h"

#include <gtest/gtest.h>

namespace OrvekHost {
namespace {

using CCodeGenerator::Diagnostic;

// Sets hasPosition along with the numbers, since the formatter prints them only when it is set.
Diagnostic positioned(int line, int column, const std::string& message) {
  Diagnostic diagnostic;
  diagnostic.hasPosition = true;
  diagnostic.line = line;
  diagnostic.column = column;
  diagnostic.message = message;
  return diagnostic;
}

// Relies on hasPosition being false in a new Diagnostic.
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
  // The first two entries are equal on purpose: merging duplicates would lose a line of the
  // expected text.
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

}  // namespace
}  // namespace OrvekHost
