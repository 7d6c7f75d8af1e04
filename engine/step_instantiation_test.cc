#include "engine/step_instantiation.h"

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
using engine_testing::VariantPool;
using engine_testing::WrittenSteps;

// One template function of each kind the tests need.
const std::string kLibrary = kErrorDirectives + R"(
template static int Acquire(int channel, double data[] /*[[ OUT ]]*/);
template static int Scale(double data[] /*[[ INIT = "setup (data);", DISCARD = "teardown (data);" ]]*/,
    double factor);
template static int Source(double data[] /*[[ OUT, ARRAY_SIZE = "n", SIZE_PARAM = "n" ]]*/, int n);
template static int Sink(double input[] /*[[ SIZE_PARAM = "count", INIT = "check (input, count);",
    DISCARD = "done (input);" ]]*/, int count);
template static int Gain(double in, double gain, double *out /*[[ OUT ]]*/);
template static int Read(int channel, int *count /*[[ OUT ]]*/);
template static int Mode(int mode /*[[ ENUM = "Mode" ]]*/);
template static int Stamp(struct tm when /*[[ TM ]]*/);
template inline static void Accumulate(double value, double *total /*[[ OUT, INITIAL_VALUE = "0.0" ]]*/);

template static int Acquire(int channel, double data[] /*[[ OUT ]]*/)
{
    return 0;
}
template static int Scale(double data[] /*[[ INIT = "setup (data);", DISCARD = "teardown (data);" ]]*/,
    double factor)
{
    return 0;
}
template static int Source(double data[] /*[[ OUT, ARRAY_SIZE = "n", SIZE_PARAM = "n" ]]*/, int n)
{
    return 0;
}
template static int Sink(double input[] /*[[ SIZE_PARAM = "count", INIT = "check (input, count);",
    DISCARD = "done (input);" ]]*/, int count)
{
    return 0;
}
template static int Gain(double in, double gain, double *out /*[[ OUT ]]*/)
{
    return 0;
}
template static int Read(int channel, int *count /*[[ OUT ]]*/)
{
    return 0;
}
template static int Mode(int mode /*[[ ENUM = "Mode" ]]*/)
{
    return 0;
}
template static int Stamp(struct tm when /*[[ TM ]]*/)
{
    return 0;
}
template inline static void Accumulate(double value, double *total /*[[ OUT, INITIAL_VALUE = "0.0" ]]*/)
{
    int i;
    double sum = 0.0;

    for (i = 0; i < 3; i++)
        sum += value;
    *total = sum;
Error:
    return;
}
)";

// The four texts a step adds to, as a test expects them.
struct ExpectedTexts {
  std::string localDeclarations;
  std::string initCode;
  std::string bodyCode;
  std::string discardCode;
};

void expectTexts(const ExpectedTexts& expected, const StepTexts& actual) {
  EXPECT_EQ(expected.localDeclarations, actual.localDeclarations);
  EXPECT_EQ(expected.initCode, actual.initCode);
  EXPECT_EQ(expected.bodyCode, actual.bodyCode);
  EXPECT_EQ(expected.discardCode, actual.discardCode);
}

class StepInstantiationTest : public ::testing::Test {
 protected:
  TemplateInFolder library{kLibrary};
  VariantPool values;
  TaskBuilder builder;
};

TEST_F(StepInstantiationTest, ScalarBecomesALiteralAndAnOutputArrayAVariable) {
  builder.addStep("Acquire", {{"CHANNEL", values.integer(3)}});
  const WrittenSteps written(library, builder.task);
  expectTexts({"    double *data;\n", "", "\terrChk(Acquire(3, data));\n\n", ""}, written.texts);

  const auto parameters = written.plan.parametersOf(0);
  ASSERT_EQ(2u, parameters.size());
  EXPECT_EQ("channel", parameters[0].parameter->name);
  EXPECT_EQ(Binding::kConfigured, parameters[0].binding);
  EXPECT_EQ("", parameters[0].variable);
  EXPECT_TRUE(parameters[0].argument.isLiteral);
  EXPECT_EQ("3", written.scratch.arguments[0]);
  EXPECT_EQ("data", parameters[1].variable);
  EXPECT_EQ(Binding::kOwnOutput, parameters[1].binding);
  EXPECT_EQ("data->data;", written.variablesOf(0));
}

TEST_F(StepInstantiationTest, SecondStepOfTheSameTemplateGetsSuffixedNames) {
  builder.addStep("Scale", {{"data", values.reals({1.5, 2})}, {"factor", values.real(2)}});
  builder.addStep("Scale", {{"data", values.reals({3})}, {"factor", values.real(0.5)}});
  const WrittenSteps written(library, builder.task);
  // Initialisation code without a line feed of its own runs on.
  expectTexts({"    double data[2] = {1.5,2};\n    double data1[1] = {3};\n",
               "    setup (data);    setup (data1);",
               "\terrChk(Scale(data, 2));\n\n\terrChk(Scale(data1, 0.5));\n\n",
               "    teardown (data);\n    teardown (data1);\n"},
              written.texts);
  EXPECT_EQ("data->data;", written.variablesOf(0));
  EXPECT_EQ("data->data1;", written.variablesOf(1));
}

TEST_F(StepInstantiationTest, LinkedArrayPassesTheFeedingVariableAndItsSize) {
  builder.addStep("Source");
  builder.addStep("Sink", {}, {{"INPUT", 0, "Data"}});
  builder.addInput("len", 0, "n");
  const WrittenSteps written(library, builder.task);
  // The fed array declares nothing and has no variable of its own; its size
  // is the feeding step's size variable.  Its INIT and DISCARD code read what
  // it is passed.
  expectTexts(
      {"    double data[len];\n", "    check (data, len);",
       "\terrChk(Source(data, len));\n\n\terrChk(Sink(data, len));\n\n", "    done (data);\n"},
      written.texts);
  const GenerationPlan& plan = written.plan;
  const PlannedParameter& input = plan.parameters[plan.parameterIndex(1, 0)];
  EXPECT_EQ(plan.parameterIndex(0, 0), input.source);
  EXPECT_EQ(Binding::kFed, input.binding);
  EXPECT_EQ(plan.parameterIndex(1, 1), input.size);
  EXPECT_EQ(plan.parameterIndex(1, 0), plan.parameters[plan.parameterIndex(1, 1)].array);
  EXPECT_EQ(Binding::kFedSize, plan.parameters[plan.parameterIndex(1, 1)].binding);
  EXPECT_EQ("", input.variable);
  EXPECT_EQ("count->len;", written.variablesOf(1));
}

TEST_F(StepInstantiationTest, FeedingBindingWithoutVariablePassesItsArgument) {
  builder.addStep("Gain", {{"in", values.real(1)}, {"gain", values.real(2)}});
  builder.addStep("Gain", {}, {{"in", 0, "out"}, {"gain", 0, "gain"}});
  builder.addStep("Gain", {}, {{"in", 1, "in"}, {"gain", 1, "gain"}});
  expectTexts({"    double out;\n    double out1;\n    double out2;\n", "",
               "\terrChk(Gain(1, 2, &out));\n\n"
               "\terrChk(Gain(out, 2, &out1));\n\n"
               "\terrChk(Gain(out, 2, &out2));\n\n",
               ""},
              WrittenSteps(library, builder.task).texts);
}

TEST_F(StepInstantiationTest, SizeOfAnArrayFedFromALiteralSizeIsThatLiteral) {
  builder.addStep("Source", {{"n", values.integer(4)}});
  builder.addStep("Sink", {}, {{"input", 0, "data"}});
  EXPECT_EQ("\terrChk(Source(data, 4));\n\n\terrChk(Sink(data, 4));\n\n",
            WrittenSteps(library, builder.task).texts.bodyCode);
}

TEST_F(StepInstantiationTest, LinksToNoEarlierBindingFeedNothing) {
  builder.addStep("Gain", {{"gain", values.real(2)}}, {{"in", 1, "out"}});
  builder.addStep("Gain", {}, {{"in", 0, "nope"}, {"gain", 1, "in"}});
  const WrittenSteps written(library, builder.task);
  EXPECT_EQ("\terrChk(Gain(in, 2, &out));\n\n\terrChk(Gain(in1, gain, &out1));\n\n",
            written.texts.bodyCode);
  const GenerationPlan& plan = written.plan;
  EXPECT_EQ(kNoIndex, plan.parameters[plan.parameterIndex(0, 0)].source);
  EXPECT_EQ(kNoIndex, plan.parameters[plan.parameterIndex(1, 0)].source);
  EXPECT_EQ(kNoIndex, plan.parameters[plan.parameterIndex(1, 1)].source);
  EXPECT_EQ(Binding::kUnset, plan.parameters[plan.parameterIndex(1, 1)].binding);
}

TEST_F(StepInstantiationTest, FunctionInputWinsAndIsPassedAsItIs) {
  builder.addStep("Read", {{"channel", values.integer(3)}});
  builder.addInput("chan", 0, "channel");
  builder.addInput("chanB", 0, "CHANNEL");
  builder.addInput("total", 0, "count");
  builder.addInput("other", 1, "channel");
  const WrittenSteps written(library, builder.task);
  EXPECT_EQ("\terrChk(Read(chanB, total));\n\n", written.texts.bodyCode);
  EXPECT_EQ("channel->chanB;count->total;", written.variablesOf(0));
}

TEST_F(StepInstantiationTest, EnumValuesAreLookedUpInTheTable) {
  LookupTable table;
  table.readText("[Mode]\n0 = MODE_OFF\n1 = MODE_ON\n");
  builder.addStep("Mode", {{"mode", values.integer(1)}});
  builder.addStep("Mode", {{"mode", values.integer(2)}});
  EXPECT_EQ("\terrChk(Mode(MODE_ON));\n\n\terrChk(Mode(2));\n\n",
            WrittenSteps(library, builder.task, &table).texts.bodyCode);

  TaskBuilder withoutTable;
  withoutTable.addStep("Mode", {{"mode", values.integer(1)}});
  EXPECT_EQ("\terrChk(Mode(1));\n\n", WrittenSteps(library, withoutTable.task).texts.bodyCode);
}

TEST_F(StepInstantiationTest, TimeStampIsALocalWithAWrappedInitialiser) {
  builder.addStep("Stamp", {{"when", values.date(42822 + (10 * 3600 + 5 * 60 + 9) / 86400.0)}});
  expectTexts({"    struct tm when = { 9 /* second */, 5 /* minute */, 10 /* hour */,\n"
               "         28 /* day */, 3 /* month */, 2017 /* year */,\n"
               "         3 /* day of week */, 87 /* day of year */, 0 /* is DST */};\n",
               "", "\terrChk(Stamp(when));\n\n", ""},
              WrittenSteps(library, builder.task).texts);
}

TEST_F(StepInstantiationTest, InlineBodyIsCopiedWithItsLocalsRenamedPerStep) {
  builder.addStep("Accumulate", {{"value", values.real(1.5)}});
  builder.addStep("Accumulate", {{"value", values.real(2)}});
  expectTexts({"    double total = 0.0;\n"
               "    int i;\n"
               "    double sum = 0.0;\n"
               "    double total1 = 0.0;\n"
               "    int i1;\n"
               "    double sum1 = 0.0;\n",
               "",
               "    for (i = 0; i < 3; i++)\n"
               "        sum += 1.5;\n"
               "    total = sum;\n"
               "\n"
               "    for (i1 = 0; i1 < 3; i1++)\n"
               "        sum1 += 2;\n"
               "    total1 = sum1;\n"
               "\n",
               ""},
              WrittenSteps(library, builder.task).texts);
}

TEST_F(StepInstantiationTest, FailuresNameTheStepAndParameter) {
  struct Case {
    std::function<void(TaskBuilder&, VariantPool&)> configure;
    std::string cause;
  };
  const std::vector<Case> cases = {
      {[](TaskBuilder& task, VariantPool&) {
         task.addStep("Gain");
         task.addStep("Gian");
       },
       "step 1 names the template function \"Gian\", which " +
           (library.directory / "step.c").string() + " does not define; did you mean \"Gain\"?"},
      {[](TaskBuilder& task, VariantPool&) { task.addStep("Gain", {}, {{"in", 5, "out"}}); },
       "step 0 links its parameter \"in\" of \"Gain\" to step 5, but the task's steps are "
       "numbered 0 to 0"},
      {[](TaskBuilder& task, VariantPool&) { task.addStep("Acquire", {{"channel", nullptr}}); },
       "step 0, parameter \"channel\" of \"Acquire\" is configured without a value"},
      {[](TaskBuilder& task, VariantPool& pool) {
         task.addStep("Stamp", {{"when", pool.integer(3)}});
       },
       "step 0, parameter \"when\" of \"Stamp\" is a time stamp, but its configured value is not "
       "a date"},
      {[](TaskBuilder& task, VariantPool& pool) { task.addStep("Scale", {{"data", pool.cube()}}); },
       "the value of step 0, parameter \"data\" of \"Scale\" cannot be written: arrays of three "
       "or more dimensions are not supported"},
  };
  for (const Case& each : cases) {
    TaskBuilder task;
    each.configure(task, values);
    try {
      const WrittenSteps written(library, task.task);
      ADD_FAILURE() << "no failure for: " << each.cause;
    } catch (const RunFailure& failure) {
      EXPECT_EQ(E_FAIL, failure.status);
      EXPECT_EQ(each.cause, failure.cause);
    }
  }
}

// Configured arrays are declared with their literal, broken after the last
// comma of every seventy columns.
TEST(DeclarationWrapping, BreaksAfterTheLastCommaOfEverySeventyColumns) {
  const std::string longName(70, 'n');
  const std::string library = kErrorDirectives +
                              "template static int Set(double v[], double " + longName +
                              "[]);\ntemplate static int Set(double v[], double " + longName +
                              "[])\n{\n    return 0;\n}\n";
  const TemplateInFolder parsed(library);
  std::vector<double> twenty(20, 1234.5678);
  const std::string item = "1234.5678,";
  std::string sixItems;
  for (int i = 0; i < 6; ++i)
    sixItems += item;
  const std::string fiveItems = sixItems.substr(0, 5 * item.size());
  const std::string twoItems = sixItems.substr(0, 2 * item.size());

  struct Case {
    std::vector<double> v;
    std::vector<double> named;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {{5}, {1}, "    double v[1] = {5};\n    double " + longName + "[1] = {1};\n"},
      {twenty,
       {1, 2},
       "    double v[20] = {" + fiveItems + "\n        " + sixItems + "\n        " + sixItems +
           "\n        " + twoItems + "1234.5678};\n"
           // No comma within the first window: the first one after it ends the line.
           "    double " + longName + "[2] = {1,\n        2};\n"},
  };
  for (const Case& each : cases) {
    VariantPool values;
    TaskBuilder task;
    task.addStep("Set", {{"v", values.reals(each.v)}, {longName, values.reals(each.named)}});
    EXPECT_EQ(each.expected, WrittenSteps(parsed, task.task).texts.localDeclarations);
  }
}

TEST(IndentFollowingLines, IndentsEveryLineButTheFirstAndNoneAfterTheLastLineFeed) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a;", "a;"},
      {"a;\nb;", "a;\n    b;"},
      {"a;\n\nb;\n", "a;\n    \n    b;\n"},
      {"", ""},
  };
  for (const auto& [text, expected] : cases) {
    std::string indented = "x" + text;
    indentFollowingLines(indented, 1, 4);
    EXPECT_EQ("x" + expected, indented) << text;
  }
}

}  // namespace
}  // namespace CCodeGenerator
