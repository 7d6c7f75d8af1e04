#include "plugin/generate_code.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "plugin/test_host.h"
#include "frontend/error_manager.h"
#include "testsupport/golden.h"

namespace CCodeGenerator {
namespace {

using orvek_testing::TestCodeTarget;
using orvek_testing::TestRequest;

std::string fixture(const std::string& name) {
  return std::string(ORVEK_SOURCE_DIR) + "/testdata/engine/" + name;
}

// One step of Acquire(double rate, int *count) with rate an input and count
// the output n.
TestRequest acquireRequest(const std::string& templateName = "acquire.c") {
  TestRequest request;
  request.steps.push_back({fixture(templateName), "Acquire", {}, {}});
  request.inputs.push_back({"rate", 0, "rate"});
  request.outputs.push_back({"n", 0, "count"});
  return request;
}

TEST(GenerateCode, WorkedExampleGivesTheFunctionLineForLine) {
  TestRequest request = acquireRequest();
  TestCodeTarget target;
  ASSERT_EQ(generateCode(request.build(), target.unknown()), S_OK) << target.cause;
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
  EXPECT_NE(target.source.find("\n\n" + function), std::string::npos) << target.source;
  orvek_testing::expectMatchesGolden(target.source, "testdata/engine/acquire.expected.c");
  orvek_testing::expectMatchesGolden(target.header, "testdata/engine/acquire.expected.h");
  EXPECT_EQ(target.received, 2);
  EXPECT_EQ(target.references, 0);
}

TEST(GenerateCode, SecondRunGivesTheSameText) {
  TestRequest request = acquireRequest();
  TestCodeTarget first;
  TestCodeTarget second;
  ASSERT_EQ(generateCode(request.build(), first.unknown()), S_OK);
  ASSERT_EQ(generateCode(request.build(), second.unknown()), S_OK);
  EXPECT_EQ(first.source, second.source);
  EXPECT_EQ(first.header, second.header);
}

// Tasks of different templates, step counts, values, links and lookup
// tables, each filled into a request of its own, so that a run after another
// reads texts that may lie where the other's lay.
struct Task {
  const char* name;
  void (*fill)(TestRequest&);
};

const Task kTasks[] = {
    {"acquire", [](TestRequest& request) { request = acquireRequest(); }},
    {"acquire twice",
     [](TestRequest& request) {
       request = acquireRequest();
       request.steps.push_back(request.steps[0]);
       request.inputs.push_back({"rate", 1, "rate"});
       request.outputs.push_back({"m", 1, "count"});
     }},
    {"scale chain",
     [](TestRequest& request) {
       const std::string scale = std::string(ORVEK_SOURCE_DIR) + "/testdata/host/generate/scale.c";
       request.steps.push_back({scale, "Scale", {}, {}});
       request.steps[0].values.emplace_back("gain", TestRequest::r8(2.5));
       request.steps.push_back({scale, "Offset", {}, {{"input", 0, "output"}}});
       request.steps[1].values.emplace_back("offset", TestRequest::i4(-1));
       request.steps[1].values.emplace_back("label", TestRequest::bstr(u"first"));
       request.inputs.push_back({"x", 0, "input"});
       request.outputs.push_back({"y", 1, "output"});
     }},
    {"control with its lookup table",
     [](TestRequest& request) {
       const std::string control =
           std::string(ORVEK_SOURCE_DIR) + "/testdata/host/task_check/control.c";
       request.steps.push_back({control, "CtlSettle", {}, {}});
       request.steps[0].values.emplace_back("mode", TestRequest::bstr(u"fast"));
       request.steps[0].values.emplace_back("tolerance", TestRequest::r8(0.125));
       request.inputs.push_back({"readings", 0, "readings"});
       request.inputs.push_back({"count", 0, "count"});
       request.outputs.push_back({"settledAt", 0, "settledAt"});
     }},
};

struct Texts {
  std::string source;
  std::string header;
};

Texts generateTask(const Task& task) {
  TestRequest request;
  task.fill(request);
  TestCodeTarget target;
  EXPECT_EQ(generateCode(request.build(), target.unknown()), S_OK)
      << task.name << ": " << target.cause;
  return {target.source, target.header};
}

void expectTexts(const Texts& expected, const Texts& actual, const Task& task) {
  EXPECT_EQ(actual.source, expected.source) << task.name;
  EXPECT_EQ(actual.header, expected.header) << task.name;
}

// Two runs of different tasks in one process, one after the other, or one
// started while the other is under way (from the code target of the first,
// which receives the source while the first run still holds its names), give
// each task the texts it gives alone: no name, table or text of one run
// reaches another.
TEST(GenerateCode, RunsInOneProcessShareNoNames) {
  struct NestingTarget : TestCodeTarget {
    const Task* innerTask = nullptr;
    Texts inner;
    HRESULT ReceiveSource(const char* text) override {
      inner = generateTask(*innerTask);
      return TestCodeTarget::ReceiveSource(text);
    }
  };
  std::vector<Texts> alone;
  for (const Task& task : kTasks)
    alone.push_back(generateTask(task));
  // The first task's texts are those of the worked example, and the tasks
  // differ in what they name.
  orvek_testing::expectMatchesGolden(alone[0].source, "testdata/engine/acquire.expected.c");
  ASSERT_NE(alone[1].source.find("count1"), std::string::npos) << alone[1].source;
  ASSERT_NE(alone[3].source.find("CtlSettle(0.125, readings, count, CTL_MODE_FAST"),
            std::string::npos)
      << alone[3].source;

  for (size_t first = 0; first < std::size(kTasks); ++first) {
    for (size_t second = 0; second < std::size(kTasks); ++second) {
      if (first == second)
        continue;
      SCOPED_TRACE(std::string(kTasks[first].name) + ", then " + kTasks[second].name);
      expectTexts(alone[first], generateTask(kTasks[first]), kTasks[first]);
      expectTexts(alone[second], generateTask(kTasks[second]), kTasks[second]);

      TestRequest outerRequest;
      kTasks[first].fill(outerRequest);
      NestingTarget outer;
      outer.innerTask = &kTasks[second];
      ASSERT_EQ(generateCode(outerRequest.build(), outer.unknown()), S_OK) << outer.cause;
      expectTexts(alone[second], outer.inner, kTasks[second]);
      expectTexts(alone[first], {outer.source, outer.header}, kTasks[first]);
    }
  }
}

TEST(GenerateCode, FailuresReturnTheirStatusAndWriteNothing) {
  struct Case {
    const char* what;
    std::string templateName;
    std::string function;
    HRESULT status;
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
    EXPECT_EQ(target.received, 0);
    EXPECT_FALSE(target.cause.empty());
    if (!c.cause.empty()) {
      EXPECT_EQ(target.cause, c.cause);
    }
    EXPECT_EQ(target.references, 0);
  }
}

TEST(GenerateCode, NullOptionsFailAndNoStepsSucceedWithoutOutput) {
  TestRequest empty;
  EXPECT_EQ(generateCode(empty.build(), nullptr), E_FAIL);
  TestCodeTarget target;
  EXPECT_EQ(generateCode(empty.build(), target.unknown()), S_OK);
  EXPECT_EQ(target.received, 0);
  EXPECT_EQ(target.references, 0);
}

TEST(GenerateCode, TemplateErrorsPassOnAsTheParserException) {
  TestRequest request = acquireRequest("does_not_exist.c");
  TestCodeTarget target;
  EXPECT_THROW(generateCode(request.build(), target.unknown()), CCodeGenException);
  EXPECT_EQ(target.cause, fixture("does_not_exist.c") +
                              ":\ncouldn't find input file: " + fixture("does_not_exist.c") + "\n");
  EXPECT_EQ(target.references, 0);
}

// A value without C text for an argument fails the run naming the step, the
// parameter and the value's type; nothing is printed and nothing handed over.
TEST(GenerateCode, ValuesWithoutCTextFailNamingStepParameterAndType) {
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
  // What [] in a task file gives; the request that takes it clears it.
  VARIANT emptyArray = typed(VT_ARRAY | VT_I4);
  emptyArray.parray = SafeArrayCreateVector(VT_I4, 0, 0);
  const std::string where = "the value of step 0, parameter \"rate\" of \"Acquire\"";
  const struct {
    VARIANT value;
    std::string cause;
  } cases[] = {
      {nan, where + " cannot be written: the R8 value NaN has no C literal"},
      {typed(VT_NULL), where + " cannot be written: a value of type NULL has no C literal"},
      {typed(VT_ERROR), where + " cannot be written: a value of type ERROR has no C literal"},
      {typed(VT_EMPTY), where + " is EMPTY, which gives no C text to pass"},
      {emptyArray, where + " is an empty array, which gives no C text to pass"},
      {date, where + " is a DATE, which only a time-stamp parameter (one with a TM directive) can "
                     "take"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cause);
    TestRequest request;
    request.steps.push_back({fixture("acquire.c"), "Acquire", {{"rate", c.value}}, {}});
    TestCodeTarget target;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(generateCode(request.build(), target.unknown()), E_FAIL);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(target.cause, c.cause);
    EXPECT_EQ(target.received, 0);

    // A function input that stands for the parameter replaces the value,
    // which is then not written.  The request clears a copy of its own.
    TestRequest replaced = acquireRequest();
    VARIANT copy;
    VariantInit(&copy);
    ASSERT_EQ(VariantCopy(&copy, &c.value), S_OK);
    replaced.steps[0].values.push_back({"rate", copy});
    TestCodeTarget generated;
    EXPECT_EQ(generateCode(replaced.build(), generated.unknown()), S_OK) << generated.cause;
    EXPECT_NE(generated.source.find("\terrChk(Acquire(rate, &count));\n"), std::string::npos)
        << generated.source;
  }
}

// What the generated function cannot be, as the task has it, fails the run
// before anything is written: an output of a parameter the step does not
// write, an input named like the error variable, a function named like a
// template function.
TEST(GenerateCode, NamesTheGeneratedFunctionCannotHaveFailTheRun) {
  const std::string file = fixture("acquire.c");
  const struct {
    std::function<void(TestRequest&, TestCodeTarget&)> change;
    std::string cause;
  } cases[] = {
      {[](TestRequest& request, TestCodeTarget&) { request.outputs[0].parameter = "rate"; },
       "the function output \"n\" stands for the parameter \"rate\" of step 0, which is not an "
       "OUT parameter of \"Acquire\": only what a step writes can be an output"},
      {[](TestRequest& request, TestCodeTarget&) { request.inputs[0].functionParameter = "error"; },
       "the function input \"error\" is named like the template's error variable (ERROR_VARNAME "
       "\"error\"), which the generated function declares itself"},
      {[](TestRequest&, TestCodeTarget& target) { target.functionName = "Acquire"; },
       "the generated function's name \"Acquire\" is that of a template function of " + file},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cause);
    TestRequest request = acquireRequest();
    TestCodeTarget target;
    c.change(request, target);
    EXPECT_EQ(generateCode(request.build(), target.unknown()), E_FAIL);
    EXPECT_EQ(target.cause, c.cause);
    EXPECT_EQ(target.received, 0);
  }
}

}  // namespace
}  // namespace CCodeGenerator
