#include "engine/generation_driver.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/test_host.h"
#include "frontend/error_manager.h"
#include "testsupport/golden.h"

namespace CCodeGenerator {
namespace {

using orvek_testing::TestCodeTarget;
using orvek_testing::TestRequest;

// Failure causes quote the template's path, so the expected causes below are built with this
// function too.
std::string fixture(const std::string& name) {
  return std::string(ORVEK_SOURCE_DIR) + "/testdata/engine/" + name;
}

// One step of Acquire(double rate, int *count) with rate an input and count
// the output n.
TestRequest acquireRequest(const std::string& templateName = "acquire.c") {
  TestRequest request;
  // The two empty lists are the step's values and its links to outputs of other steps; rate needs
  // neither, as it comes from a function input.
  request.steps.push_back({fixture(templateName), "Acquire", {}, {}});
  // An entry gives the name in the generated function, the step's index and the name of the step's
  // parameter.
  request.inputs.push_back({"rate", 0, "rate"});
  request.outputs.push_back({"n", 0, "count"});
  return request;
}

TEST(GenerationDriver, WorkedExampleGivesTheFunctionLineForLine) {
  TestRequest request = acquireRequest();
  TestCodeTarget target;
  ASSERT_EQ(generateCode(request.build(), target.unknown()), S_OK) << target.cause;
  // The driver itself writes the tab before the error variable, while the copy-out line gets the
  // indent of 4 that it passes to assembleFunction.
  const std::string function =
      "int MyFunction(double rate,\n"
      "               int *n)\n"
      "{\n"
      "\tint error = 0;\n"
      "    int count;\n"
      "\n"
      "\terrChk(Acquire(rate, &count));\n"
      "\n"
      "    *n = count;\n"
      "\n"
      "Error:\n"
      "\treturn error;\n"
      "}\n"
      "\n";
  // The leading line breaks require a blank line ahead of the function, so a match inside other
  // text does not count.
  EXPECT_NE(target.source.find("\n\n" + function), std::string::npos) << target.source;
  orvek_testing::expectMatchesGolden(target.source, "testdata/engine/acquire.expected.c");
  orvek_testing::expectMatchesGolden(target.header, "testdata/engine/acquire.expected.h");
  // One call for the source and one for the header.
  EXPECT_EQ(target.received, 2);
  // The run releases its code target when GenerationRun is destroyed; a reference still held would
  // leave this above 0.
  EXPECT_EQ(target.references, 0);
}

// If count stayed registered after the first run, the second would have to call its local count1
// and the sources would differ.
TEST(GenerationDriver, SecondRunGivesTheSameText) {
  TestRequest request = acquireRequest();
  TestCodeTarget first;
  TestCodeTarget second;
  ASSERT_EQ(generateCode(request.build(), first.unknown()), S_OK);
  ASSERT_EQ(generateCode(request.build(), second.unknown()), S_OK);
  EXPECT_EQ(first.source, second.source);
  EXPECT_EQ(first.header, second.header);
}

// A run started while another is under way (here from the code target of
// the first, which receives the source while the first run still holds its
// names) names its variables afresh, and the first run's text is unchanged:
// two runs in one process see nothing of each other's names.
TEST(GenerationDriver, RunsInOneProcessShareNoNames) {
  struct NestingTarget : TestCodeTarget {
    TestRequest* innerRequest = nullptr;
    TestCodeTarget inner;
    HRESULT innerStatus = E_FAIL;
    HRESULT ReceiveSource(const char* text) override {
      innerStatus = generateCode(innerRequest->build(), inner.unknown());
      return TestCodeTarget::ReceiveSource(text);
    }
  };
  TestRequest request = acquireRequest();
  request.steps.push_back(request.steps[0]);
  TestCodeTarget alone;
  ASSERT_EQ(generateCode(request.build(), alone.unknown()), S_OK) << alone.cause;
  ASSERT_NE(alone.source.find("count1"), std::string::npos) << alone.source;

  TestRequest innerRequest = acquireRequest();
  TestCodeTarget innerAlone;
  ASSERT_EQ(generateCode(innerRequest.build(), innerAlone.unknown()), S_OK);

  NestingTarget outer;
  outer.innerRequest = &innerRequest;
  ASSERT_EQ(generateCode(request.build(), outer.unknown()), S_OK) << outer.cause;
  EXPECT_EQ(outer.innerStatus, S_OK) << outer.inner.cause;
  EXPECT_EQ(outer.inner.source, innerAlone.source);
  EXPECT_EQ(outer.inner.header, innerAlone.header);
  EXPECT_EQ(outer.source, alone.source);
  EXPECT_EQ(outer.header, alone.header);
}

TEST(GenerationDriver, FailuresReturnTheirStatusAndWriteNothing) {
  struct Case {
    const char* what;
    std::string templateName;
    std::string function;
    HRESULT status;
    // When empty, the test only requires that some cause was reported.
    std::string cause;
  };
  const Case cases[] = {
      {"no ERROR_MACRO", "no_macro.c", "Acquire", E_FAIL,
       "the template '" + fixture("no_macro.c") +
           "' has no ERROR_MACRO directive, which generation needs"},
      {"no ERROR_LABEL", "no_label.c", "Acquire", E_FAIL, ""},
      {"unknown template function", "acquire.c", "Missing", E_FAIL, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestRequest request = acquireRequest(c.templateName);
    request.steps[0].function = c.function;
    TestCodeTarget target;
    EXPECT_EQ(generateCode(request.build(), target.unknown()), c.status);
    // Handing over the texts is the last step of a run, so a failure before it must leave the
    // target with nothing.
    EXPECT_EQ(target.received, 0);
    EXPECT_FALSE(target.cause.empty());
    if (!c.cause.empty()) {
      EXPECT_EQ(target.cause, c.cause);
    }
    EXPECT_EQ(target.references, 0);
  }
}

TEST(GenerationDriver, NullOptionsFailAndNoStepsSucceedWithoutOutput) {
  TestRequest empty;
  // The options are resolved before the request is looked at, so null fails even for a task
  // without steps, and there is no object to report the cause to.
  EXPECT_EQ(generateCode(empty.build(), nullptr), E_FAIL);
  TestCodeTarget target;
  // Without a first step there is no template to read; the run ends early and counts as a success.
  EXPECT_EQ(generateCode(empty.build(), target.unknown()), S_OK);
  EXPECT_EQ(target.received, 0);
  EXPECT_EQ(target.references, 0);
}

TEST(GenerationDriver, TemplateErrorsPassOnAsTheParserException) {
  TestRequest request = acquireRequest("does_not_exist.c");
  TestCodeTarget target;
  // generateCode rethrows only after the run's clean-up and the report to the host, so the cause
  // and the reference count can be checked once the exception has arrived.
  EXPECT_THROW(generateCode(request.build(), target.unknown()), CCodeGenException);
  // The cause is the error manager's whole report, with the file's path on a line of its own, and
  // not the exception's what().
  EXPECT_EQ(target.cause, fixture("does_not_exist.c") +
                              ":\ncouldn't find input file: " + fixture("does_not_exist.c") + "\n");
  EXPECT_EQ(target.references, 0);
}

// A value without C text for an argument fails the run naming the step, the
// parameter and the value's type; nothing is printed and nothing handed over.
TEST(GenerationDriver, ValuesWithoutCTextFailNamingStepParameterAndType) {
  // VariantInit sets VT_EMPTY, and only the type is changed after that; the cases that need a
  // payload fill it in themselves.
  const auto typed = [](VARTYPE type) {
    VARIANT v;
    VariantInit(&v);
    v.vt = type;
    return v;
  };
  VARIANT nan = typed(VT_R8);
  nan.dblVal = std::numeric_limits<double>::quiet_NaN();
  VARIANT date = typed(VT_DATE);
  date.date = 42822.5;
  const std::string where = "the value of step 0, parameter \"rate\" of \"Acquire\"";
  const struct {
    VARIANT value;
    std::string cause;
  } cases[] = {
      {nan, where + " cannot be written: the R8 value NaN has no C literal"},
      {typed(VT_NULL), where + " cannot be written: a value of type NULL has no C literal"},
      {typed(VT_ERROR), where + " cannot be written: a value of type ERROR has no C literal"},
      {typed(VT_EMPTY), where + " is EMPTY, which gives no C text to pass"},
      {date, where + " is a DATE, which only a time-stamp parameter (one with a TM directive) can "
                     "take"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cause);
    TestRequest request;
    // The value is given directly and there is no input entry for rate, so the call can only be
    // written by turning this value into C text.
    request.steps.push_back({fixture("acquire.c"), "Acquire", {{"rate", c.value}}, {}});
    TestCodeTarget target;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(generateCode(request.build(), target.unknown()), E_FAIL);
    // Fetching the text also ends the capture, which has to happen in each pass because GoogleTest
    // allows one capture of stdout at a time.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(target.cause, c.cause);
    EXPECT_EQ(target.received, 0);
  }
}

}  // namespace
}  // namespace CCodeGenerator
