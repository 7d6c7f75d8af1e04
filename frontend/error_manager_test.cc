/*
 * Pins down how CCodeGenErrorManager gathers diagnostics and when it turns them into an exception.
 * Recoverable errors pile up until throwIfErrors or the eleventh one throws, while a fatal error
 * throws from the reporting call itself. The thrown text is the report gathered so far, cut at
 * 1023 bytes, so the tests compare thrownText with errorText. Later tests cover the records an
 * exception carries and the edges of the length cut.
 */
#include "frontend/error_manager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>

namespace CCodeGenerator {
namespace {

// The what() text of the exception `action` throws.
std::string thrownText(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& error) {
    // Returned as a std::string, so the text outlives the exception, which ends with this handler.
    return error.what();
  }
  // A marker rather than an empty string, which keeps "nothing thrown" apart from an exception
  // whose text is empty.
  return "(no exception)";
}

TEST(ErrorManager, FileWithoutErrorsSaysNoErrorsAndNeverThrows) {
  CCodeGenErrorManager errors;
  errors.setFileName("step.c");
  EXPECT_EQ(thrownText([&] { errors.throwIfErrors(); }), "(no exception)");
  // This form has no closing line feed, unlike a report that lists errors.
  EXPECT_EQ(errors.errorText(), "step.c:\nNo errors");
  EXPECT_EQ(errors.errorCount(), 0);
}

TEST(ErrorManager, RecoverableErrorsAreReportedWhenTheFileEnds) {
  CCodeGenErrorManager errors;
  errors.setFileName("step.c");
  // A single recoverable error does not throw by itself; it waits for throwIfErrors below.
  errors.reportError(12, 5, "template function must be static");
  EXPECT_EQ(errors.errorText(), "step.c:\nline 12, column 5: template function must be static\n");
  EXPECT_EQ(thrownText([&] { errors.throwIfErrors(); }),
            "step.c:\nline 12, column 5: template function must be static\n");
}

TEST(ErrorManager, FatalErrorsThrowAtOnceWithOrWithoutPosition) {
  CCodeGenErrorManager errors;
  errors.setFileName("step.c");
  EXPECT_EQ(thrownText([&] { errors.reportFatal(3, 1, "invalid typedef"); }),
            "step.c:\nline 3, column 1: invalid typedef\n");
  // The manager keeps its records after a throw, so the second exception repeats the first error
  // above its own line, which has no position prefix.
  EXPECT_EQ(thrownText([&] { errors.reportFatal("unable to continue"); }),
            "step.c:\nline 3, column 1: invalid typedef\nunable to continue\n");
  EXPECT_EQ(errors.errorCount(), 2);
}

// Nothing is sorted or merged: lines stay in the order reported, repeats included.
TEST(ErrorManager, TheEleventhRecoverableErrorThrowsWithAllElevenLines) {
  CCodeGenErrorManager errors;
  errors.setFileName("step.c");
  std::string expected = "step.c:\n";
  for (const int line : {9, 9, 8, 7, 6, 5, 4, 3, 2, 1}) {
    errors.reportError(line, 2, "Invalid preprocessor directive");
    expected += "line " + std::to_string(line) + ", column 2: Invalid preprocessor directive\n";
  }
  EXPECT_EQ(errors.errorText(), expected);
  EXPECT_FALSE(errors.stoppedAtErrorLimit());
  expected += "line 20, column 7: invalid typedef\n";
  // The eleventh error is recorded before the throw, so its own line closes the exception's text.
  EXPECT_EQ(thrownText([&] { errors.reportError(20, 7, "invalid typedef"); }), expected);
  EXPECT_EQ(errors.errorCount(), 11);
  EXPECT_TRUE(errors.stoppedAtErrorLimit());
}

// Eleven lines whose last is fatal: the parse stopped at that error, not at the limit.
TEST(ErrorManager, AFatalErrorAfterTenIsNotTheErrorLimit) {
  CCodeGenErrorManager errors;
  for (int line = 1; line <= 10; ++line)
    errors.reportError(line, 1, "template function must be static");
  // Only the fact of a throw matters here. The count reaches eleven as in the test above, yet the
  // limit flag must stay false.
  EXPECT_NE(thrownText([&] { errors.reportFatal("unable to continue"); }), "(no exception)");
  EXPECT_EQ(errors.errorCount(), 11);
  EXPECT_FALSE(errors.stoppedAtErrorLimit());
}

TEST(ErrorManager, ExceptionTextIsCutAt1023BytesButTheReportIsNot) {
  CCodeGenErrorManager errors;
  errors.setFileName("step.c");
  const std::string message(120, 'm');
  // Nine errors stay below the limit. Each line takes 21 + 120 + 1 = 142 bytes, so with the 8
  // bytes of "step.c:\n" the report has 1286, and the cut falls inside the eighth line.
  for (int i = 0; i < 9; ++i)
    errors.reportError(100 + i, 10, message);
  const std::string report = errors.errorText();
  ASSERT_GT(report.size(), 1023u);
  const std::string cut = thrownText([&] { errors.throwIfErrors(); });
  EXPECT_EQ(cut, report.substr(0, 1023));
  EXPECT_EQ(errors.errorText(), report);

  // A copy carries the whole buffer.
  try {
    errors.throwIfErrors();
  } catch (const CCodeGenException& error) {
    const CCodeGenException copy(error);
    EXPECT_EQ(std::string(copy.what()), report.substr(0, 1023));
  }
}

// The exception shares the records it was written from, as they were when it
// was thrown; one made from a text alone has none.
TEST(ErrorManager, ExceptionCarriesTheRecordsOfItsReport) {
  CCodeGenErrorManager errors;
  errors.setFileName("step.c");
  errors.reportError(2, 4, "invalid typedef");
  try {
    errors.reportFatal("unable to continue");
  } catch (const CCodeGenException& error) {
    // Added to the manager while the exception is alive: the two records checked next must not
    // grow to three.
    errors.reportError(9, 9, "recorded after the throw");
    // An assertion that ends the test on failure, because index 1 is read below.
    ASSERT_EQ(error.diagnostics().size(), 2u);
    EXPECT_EQ(diagnosticReport("step.c", error.diagnostics()), error.what());
    EXPECT_EQ(error.diagnostics()[1].message, "unable to continue");
  }
  EXPECT_TRUE(CCodeGenException("text").diagnostics().empty());
}

TEST(ErrorManager, ExceptionKeepsA1023ByteTextWhole) {
  const std::string text(1023, 'x');
  EXPECT_EQ(std::string(CCodeGenException(text).what()), text);
  // One byte over the limit: of 1024 bytes the last, the y, is dropped.
  EXPECT_EQ(std::string(CCodeGenException(text + "y").what()), text);
  EXPECT_EQ(std::string(CCodeGenException("").what()), "");
}

}  // namespace
}  // namespace CCodeGenerator
