#include "engine/function_assembly.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/test_template.h"
#include "model/status_exception.h"

namespace CCodeGenerator {
namespace {

using engine_testing::addInput;
using engine_testing::addOutput;
using engine_testing::addStep;
using engine_testing::kErrorDirectives;
using engine_testing::runSteps;
using engine_testing::StepTexts;
using engine_testing::TemplateInFolder;
using engine_testing::VariantPool;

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

struct FunctionTexts {
  std::string signature;
  std::string headerPrototype;
  std::string copyOutCode;
};

FunctionTexts assemble(UniqueNames& names, const StepList& stepList,
                       const std::string& start = "int MyFunction(") {
  FunctionTexts texts{start, "", ""};
  assembleFunction(names, stepList, 4, texts.signature, texts.headerPrototype, texts.copyOutCode);
  return texts;
}

void expectFunction(const FunctionTexts& expected, const FunctionTexts& actual) {
  EXPECT_EQ(expected.signature, actual.signature);
  EXPECT_EQ(expected.headerPrototype, actual.headerPrototype);
  EXPECT_EQ(expected.copyOutCode, actual.copyOutCode);
}

std::string entriesOf(const std::vector<FunctionBinding>& entries) {
  std::string text;
  for (const FunctionBinding& entry : entries) {
    text += entry.functionParameterName + "=" + std::to_string(entry.step) + "." +
            entry.parameterName + ";";
  }
  return text;
}

class FunctionAssemblyTest : public engine_testing::EngineTest {
 protected:
  TemplateInFolder acquire{kAcquire};
  StepList stepList;
};

TEST_F(FunctionAssemblyTest, WorkedExample) {
  addStep(stepList, "Acquire");
  addInput(stepList, "rate", 0, "rate");
  addOutput(stepList, "n", 0, "count");
  const StepTexts texts = runSteps(names, acquire, stepList);
  EXPECT_EQ("    int count;\n", texts.localDeclarations);
  EXPECT_EQ("\terrChk(Acquire(rate, &count));\n\n", texts.bodyCode);
  expectFunction({"int MyFunction(double rate,\n"
                  "               int *n)\n"
                  "{\n",
                  "int MyFunction(double rate,\n"
                  "               int *n);\n",
                  "    *n = count;\n"},
                 assemble(names, stepList));
}

TEST_F(FunctionAssemblyTest, WithoutInputsAndOutputsTheListIsVoid) {
  addStep(stepList, "Acquire");
  runSteps(names, acquire, stepList);
  expectFunction({"int MyFunction(void)\n{\n", "int MyFunction(void);\n", ""},
                 assemble(names, stepList));
}

TEST_F(FunctionAssemblyTest, InputsOnceThenOutputsWithNamesOfTheirOwn) {
  addStep(stepList, "Acquire");
  addStep(stepList, "Acquire");
  // Outputs come from the first step, inputs from the second; the second
  // input repeats the first one's name.
  addOutput(stepList, "count", 0, "count");
  addOutput(stepList, "count", 1, "count");
  addInput(stepList, "rate", 1, "rate");
  addInput(stepList, "rate", 0, "rate");
  const StepTexts texts = runSteps(names, acquire, stepList);
  EXPECT_EQ("\terrChk(Acquire(rate, &count));\n\n\terrChk(Acquire(rate, &count1));\n\n",
            texts.bodyCode);
  // The step variables took count and count1, so the outputs go on from there.
  expectFunction({"MyStatus RunTask(double rate,\n"
                  "                 int *count2,\n"
                  "                 int *count3)\n"
                  "{\n",
                  "MyStatus RunTask(double rate,\n"
                  "                 int *count2,\n"
                  "                 int *count3);\n",
                  "    *count2 = count;\n    *count3 = count1;\n"},
                 assemble(names, stepList, "MyStatus RunTask("));
}

TEST_F(FunctionAssemblyTest, ArrayInputsAndOutputsGetSizeParameters) {
  const TemplateInFolder sized(kSized);
  addStep(stepList, "Copy");
  addInput(stepList, "buf", 0, "buf");
  addOutput(stepList, "res", 0, "result");
  const StepTexts texts = runSteps(names, sized, stepList);
  EXPECT_EQ("buf=0.buf;bufSize=0.count;", entriesOf(stepList.inputs));
  EXPECT_EQ("res=0.result;resSize=0.len;", entriesOf(stepList.outputs));
  EXPECT_EQ("\terrChk(Copy(buf, bufSize, result, len));\n\n", texts.bodyCode);
  // The input side of the list: the size follows its array and sizes it.
  stepList.outputs.clear();
  EXPECT_EQ(
      "int MyFunction(double buf[bufSize],\n"
      "               int bufSize)\n"
      "{\n",
      assemble(names, stepList).signature);
}

TEST_F(FunctionAssemblyTest, EntriesWithoutTheirParameterFail) {
  const TemplateInFolder sized(kSized);
  struct Case {
    const TemplateInFolder& parsed;
    std::function<void(StepList&)> configure;
    std::string cause;
  };
  const std::vector<Case> cases = {
      {acquire,
       [](StepList& list) {
         addStep(list, "Acquire");
         addInput(list, "x", 0, "nope");
       },
       "the function input \"x\" stands for the parameter \"nope\" of step 0, which the "
       "template function \"Acquire\" does not have"},
      {acquire,
       [](StepList& list) {
         addStep(list, "Acquire");
         addOutput(list, "n", 3, "count");
       },
       "the function output \"n\" names step 3, but the task's steps are numbered 0 to 0"},
      {sized,
       [](StepList& list) {
         addStep(list, "Broken");
         addInput(list, "buf", 0, "buf");
       },
       "the function input \"bufSize\" of step 0 stands for no parameter of the template "
       "function \"Broken\""},
      {sized,
       [](StepList& list) {
         addStep(list, "Loop");
         addInput(list, "a", 0, "a");
       },
       "the SIZE_PARAM directives of the template function \"Loop\" name each other in a loop"},
  };
  for (const Case& each : cases) {
    names.clearRegistries();
    StepList list;
    each.configure(list);
    try {
      runSteps(names, each.parsed, list);
      assemble(names, list);
      ADD_FAILURE() << "no failure for: " << each.cause;
    } catch (const StatusException& failure) {
      EXPECT_EQ(E_FAIL, failure.status);
      EXPECT_EQ(each.cause, failure.cause);
    }
  }
}

}  // namespace
}  // namespace CCodeGenerator
