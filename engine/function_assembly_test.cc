#include "engine/function_assembly.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/test_template.h"
#include "model/run_failure.h"

namespace CCodeGenerator {
namespace {

using engine_testing::kErrorDirectives;
using engine_testing::TaskBuilder;
using engine_testing::TemplateInFolder;
using engine_testing::WrittenSteps;

// OUT on count makes the step pass the address of a local variable, so an output bound to it needs
// a copy at the end of the function.
const std::string kAcquire = kErrorDirectives + R"(
template static int Acquire(double rate, int *count /*[[ OUT ]]*/);

template static int Acquire(double rate, int *count /*[[ OUT ]]*/)
{
    return 0;
}
)";

// Size parameters of the generated function, and two faulty SIZE_PARAM uses.
const std::string kSized = kErrorDirectives + R"(/*[[ AUTO_GEN_ARRAY_SIZE_PARAMS ]]*/
template static int Copy(double buf[] /*[[ ARRAY_SIZE = "count", SIZE_PARAM = "count" ]]*/,
    int count, double result[] /*[[ OUT, SIZE_PARAM = "len" ]]*/, int len);
template static int Broken(double buf[] /*[[ SIZE_PARAM = "missing" ]]*/);
template static int Loop(int a /*[[ SIZE_PARAM = "b" ]]*/, int b /*[[ SIZE_PARAM = "a" ]]*/);

template static int Copy(double buf[] /*[[ ARRAY_SIZE = "count", SIZE_PARAM = "count" ]]*/,
    int count, double result[] /*[[ OUT, SIZE_PARAM = "len" ]]*/, int len)
{
    return 0;
}
template static int Broken(double buf[] /*[[ SIZE_PARAM = "missing" ]]*/)
{
    return 0;
}
template static int Loop(int a /*[[ SIZE_PARAM = "b" ]]*/, int b /*[[ SIZE_PARAM = "a" ]]*/)
{
    return 0;
}
)";

// Holds the texts in the order of assembleFunction's parameters, so that a test can list its
// expected texts in braces.
struct FunctionTexts {
  std::string signature;
  std::string headerPrototype;
  std::string copyOutCode;
};

FunctionTexts assemble(WrittenSteps& written, const std::string& start = "int MyFunction(") {
  FunctionTexts texts{start, "", ""};
  assembleFunction(written.writing, written.scratch, texts.signature, texts.headerPrototype,
                   texts.copyOutCode);
  return texts;
}

// EXPECT rather than ASSERT, so that a difference in one text still lets the others be compared.
void expectFunction(const FunctionTexts& expected, const FunctionTexts& actual) {
  EXPECT_EQ(expected.signature, actual.signature);
  EXPECT_EQ(expected.headerPrototype, actual.headerPrototype);
  EXPECT_EQ(expected.copyOutCode, actual.copyOutCode);
}

std::string entriesOf(const std::vector<PlannedEntry>& entries) {
  std::string text;
  for (const PlannedEntry& entry : entries) {
    text += std::string(entry.name) + "=" + std::to_string(entry.step) + "." +
            std::string(entry.parameterName) + ";";
  }
  return text;
}

class FunctionAssemblyTest : public ::testing::Test {
 protected:
  TemplateInFolder acquire{kAcquire};
  TaskBuilder builder;
};

TEST_F(FunctionAssemblyTest, WorkedExample) {
  builder.addStep("Acquire");
  builder.addInput("rate", 0, "rate");
  builder.addOutput("n", 0, "count");
  WrittenSteps written(acquire, builder.task);
  EXPECT_EQ("    int count;\n", written.texts.localDeclarations);
  EXPECT_EQ("\terrChk(Acquire(rate, &count));\n\n", written.texts.bodyCode);
  expectFunction({"int MyFunction(double rate,\n"
                  "               int *n)\n"
                  "{\n",
                  "int MyFunction(double rate,\n"
                  "               int *n);\n",
                  "    *n = count;\n"},
                 assemble(written));
}

TEST_F(FunctionAssemblyTest, WithoutInputsAndOutputsTheListIsVoid) {
  builder.addStep("Acquire");
  WrittenSteps written(acquire, builder.task);
  expectFunction({"int MyFunction(void)\n{\n", "int MyFunction(void);\n", ""},
                 assemble(written));
}

TEST_F(FunctionAssemblyTest, InputsOnceThenOutputsWithNamesOfTheirOwn) {
  builder.addStep("Acquire");
  builder.addStep("Acquire");
  // Outputs come from the first step, inputs from the second; the second
  // input repeats the first one's name.
  builder.addOutput("count", 0, "count");
  builder.addOutput("count", 1, "count");
  builder.addInput("rate", 1, "rate");
  builder.addInput("rate", 0, "rate");
  WrittenSteps written(acquire, builder.task);
  EXPECT_EQ("\terrChk(Acquire(rate, &count));\n\n\terrChk(Acquire(rate, &count1));\n\n",
            written.texts.bodyCode);
  // The step variables took count and count1, so the outputs go on from there.
  expectFunction({"MyStatus RunTask(double rate,\n"
                  "                 int *count2,\n"
                  "                 int *count3)\n"
                  "{\n",
                  "MyStatus RunTask(double rate,\n"
                  "                 int *count2,\n"
                  "                 int *count3);\n",
                  "    *count2 = count;\n    *count3 = count1;\n"},
                 assemble(written, "MyStatus RunTask("));
}

TEST_F(FunctionAssemblyTest, ArrayInputsAndOutputsGetSizeParameters) {
  const TemplateInFolder sized(kSized);
  builder.addStep("Copy");
  builder.addInput("buf", 0, "buf");
  builder.addOutput("res", 0, "result");
  WrittenSteps written(sized, builder.task);
  EXPECT_EQ("buf=0.buf;bufSize=0.count;", entriesOf(written.plan.inputs));
  EXPECT_EQ("res=0.result;resSize=0.len;", entriesOf(written.plan.outputs));
  EXPECT_EQ("\terrChk(Copy(buf, bufSize, result, len));\n\n", written.texts.bodyCode);
  // The input side of the list: the size follows its array and sizes it, so
  // the array, whose size would name a parameter not declared yet, is the
  // pointer C makes of it.
  TaskBuilder inputOnly;
  inputOnly.addStep("Copy").addInput("buf", 0, "buf");
  WrittenSteps withInput(sized, inputOnly.task);
  EXPECT_EQ(
      "int MyFunction(double *buf,\n"
      "               int bufSize)\n"
      "{\n",
      assemble(withInput).signature);
}

TEST_F(FunctionAssemblyTest, EntriesWithoutTheirParameterFail) {
  const TemplateInFolder sized(kSized);
  struct Case {
    const TemplateInFolder& parsed;
    std::function<void(TaskBuilder&)> configure;
    std::string cause;
  };
  const std::vector<Case> cases = {
      {acquire,
       [](TaskBuilder& task) { task.addStep("Acquire").addInput("x", 0, "nope"); },
       "the function input \"x\" stands for the parameter \"nope\" of step 0, which the "
       "template function \"Acquire\" does not have"},
      {acquire,
       [](TaskBuilder& task) { task.addStep("Acquire").addOutput("n", 3, "count"); },
       "the function output \"n\" names step 3, but the task's steps are numbered 0 to 0"},
      {sized,
       [](TaskBuilder& task) { task.addStep("Broken").addInput("buf", 0, "buf"); },
       "the function input \"bufSize\" of step 0 stands for no parameter of the template "
       "function \"Broken\""},
      {sized,
       [](TaskBuilder& task) { task.addStep("Loop").addInput("a", 0, "a"); },
       "the SIZE_PARAM directives of the template function \"Loop\" name each other in a loop"},
  };
  for (const Case& each : cases) {
    TaskBuilder task;
    each.configure(task);
    try {
      WrittenSteps written(each.parsed, task.task);
      assemble(written);
      ADD_FAILURE() << "no failure for: " << each.cause;
    } catch (const RunFailure& failure) {
      EXPECT_EQ(E_FAIL, failure.status);
      EXPECT_EQ(each.cause, failure.cause);
    }
  }
}

}  // namespace
}  // namespace CCodeGenerator
