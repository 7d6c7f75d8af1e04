#include "engine/step_instantiation.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/test_template.h"
#include "model/status_exception.h"
#include "model/unique_names.h"

namespace CCodeGenerator {
namespace {

using engine_testing::addInput;
using engine_testing::addStep;
using engine_testing::kErrorDirectives;
using engine_testing::runSteps;
using engine_testing::StepTexts;
using engine_testing::TemplateInFolder;
using engine_testing::VariantPool;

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

void expectTexts(const StepTexts& expected, const StepTexts& actual) {
  EXPECT_EQ(expected.localDeclarations, actual.localDeclarations);
  EXPECT_EQ(expected.initCode, actual.initCode);
  EXPECT_EQ(expected.bodyCode, actual.bodyCode);
  EXPECT_EQ(expected.discardCode, actual.discardCode);
}

std::string substitutionsOf(const UniqueNames& names, unsigned stepIndex) {
  SubstitutionList list;
  names.getStepSubstitutions(stepIndex, list);
  std::string text;
  for (const IdentifierSubstitution& each : list) {
    text += each.from + "->" + each.to + ";";
  }
  return text;
}

class StepInstantiationTest : public engine_testing::EngineTest {
 protected:
  TemplateInFolder library{kLibrary};
  VariantPool values;
  StepList stepList;
};

TEST_F(StepInstantiationTest, ScalarBecomesALiteralAndAnOutputArrayAVariable) {
  addStep(stepList, "Acquire", {{"CHANNEL", values.integer(3)}});
  expectTexts({"    double *data;\n", "", "\terrChk(Acquire(3, data));\n\n", ""},
              runSteps(names, library, stepList));

  const std::vector<ParameterBinding*>& bindings = stepList.steps[0].bindings;
  ASSERT_EQ(2u, bindings.size());
  EXPECT_EQ("channel", bindings[0]->name);
  EXPECT_EQ("", bindings[0]->varName);
  EXPECT_EQ("3", bindings[0]->argument);
  EXPECT_EQ("data", bindings[1]->varName);
  EXPECT_EQ("data->data;", substitutionsOf(names, 0));
}

TEST_F(StepInstantiationTest, SecondStepOfTheSameTemplateGetsSuffixedNames) {
  addStep(stepList, "Scale", {{"data", values.reals({1.5, 2})}, {"factor", values.real(2)}});
  addStep(stepList, "Scale", {{"data", values.reals({3})}, {"factor", values.real(0.5)}});
  // Initialisation code without a line feed of its own runs on.
  expectTexts({"    double data[2] = {1.5,2};\n    double data1[1] = {3};\n",
               "    setup (data);    setup (data1);",
               "\terrChk(Scale(data, 2));\n\n\terrChk(Scale(data1, 0.5));\n\n",
               "    teardown (data);\n    teardown (data1);\n"},
              runSteps(names, library, stepList));
  EXPECT_EQ("data->data;", substitutionsOf(names, 0));
  EXPECT_EQ("data->data1;", substitutionsOf(names, 1));
}

TEST_F(StepInstantiationTest, LinkedArrayPassesTheFeedingVariableAndItsSize) {
  addStep(stepList, "Source");
  addStep(stepList, "Sink", {}, {{"INPUT", 0, "Data"}});
  addInput(stepList, "len", 0, "n");
  // The fed array declares nothing and has no substitution of its own; its
  // size is the feeding step's size variable.
  expectTexts(
      {"    double data[len];\n", "    check (input, len);",
       "\terrChk(Source(data, len));\n\n\terrChk(Sink(data, len));\n\n", "    done (input);\n"},
      runSteps(names, library, stepList));
  const ParameterBinding& input = *stepList.steps[1].bindings[0];
  EXPECT_EQ(stepList.steps[0].bindings[0], input.source);
  EXPECT_EQ(stepList.steps[1].bindings[1], input.sizeBinding);
  EXPECT_EQ(&input, stepList.steps[1].bindings[1]->arrayBinding);
  EXPECT_EQ("", input.varName);
  EXPECT_EQ("count->len;", substitutionsOf(names, 1));
}

TEST_F(StepInstantiationTest, FeedingBindingWithoutVariablePassesItsArgument) {
  addStep(stepList, "Gain", {{"in", values.real(1)}, {"gain", values.real(2)}});
  addStep(stepList, "Gain", {}, {{"in", 0, "out"}, {"gain", 0, "gain"}});
  addStep(stepList, "Gain", {}, {{"in", 1, "in"}, {"gain", 1, "gain"}});
  expectTexts({"    double out;\n    double out1;\n    double out2;\n", "",
               "\terrChk(Gain(1, 2, &out));\n\n"
               "\terrChk(Gain(out, 2, &out1));\n\n"
               "\terrChk(Gain(out, 2, &out2));\n\n",
               ""},
              runSteps(names, library, stepList));
}

TEST_F(StepInstantiationTest, SizeOfAnArrayFedFromALiteralSizeIsThatLiteral) {
  addStep(stepList, "Source", {{"n", values.integer(4)}});
  addStep(stepList, "Sink", {}, {{"input", 0, "data"}});
  EXPECT_EQ("\terrChk(Source(data, 4));\n\n\terrChk(Sink(data, 4));\n\n",
            runSteps(names, library, stepList).bodyCode);
}

TEST_F(StepInstantiationTest, LinksToNoEarlierBindingFeedNothing) {
  addStep(stepList, "Gain", {{"gain", values.real(2)}}, {{"in", 1, "out"}});
  addStep(stepList, "Gain", {}, {{"in", 0, "nope"}, {"gain", 1, "in"}});
  EXPECT_EQ("\terrChk(Gain(in, 2, &out));\n\n\terrChk(Gain(in1, gain, &out1));\n\n",
            runSteps(names, library, stepList).bodyCode);
  EXPECT_EQ(nullptr, stepList.steps[0].bindings[0]->source);
  EXPECT_EQ(nullptr, stepList.steps[1].bindings[0]->source);
  EXPECT_EQ(nullptr, stepList.steps[1].bindings[1]->source);
}

TEST_F(StepInstantiationTest, FunctionInputWinsAndIsPassedAsItIs) {
  addStep(stepList, "Read", {{"channel", values.integer(3)}});
  addInput(stepList, "chan", 0, "channel");
  addInput(stepList, "chanB", 0, "CHANNEL");
  addInput(stepList, "total", 0, "count");
  addInput(stepList, "other", 1, "channel");
  EXPECT_EQ("\terrChk(Read(chanB, total));\n\n", runSteps(names, library, stepList).bodyCode);
  EXPECT_EQ("channel->chanB;count->total;", substitutionsOf(names, 0));
}

TEST_F(StepInstantiationTest, EnumValuesAreLookedUpInTheTable) {
  LookupTable table;
  table.readText("[Mode]\n0 = MODE_OFF\n1 = MODE_ON\n");
  addStep(stepList, "Mode", {{"mode", values.integer(1)}});
  addStep(stepList, "Mode", {{"mode", values.integer(2)}});
  EXPECT_EQ("\terrChk(Mode(MODE_ON));\n\n\terrChk(Mode(2));\n\n",
            runSteps(names, library, stepList, &table).bodyCode);

  StepList withoutTable;
  addStep(withoutTable, "Mode", {{"mode", values.integer(1)}});
  EXPECT_EQ("\terrChk(Mode(1));\n\n", runSteps(names, library, withoutTable).bodyCode);
}

TEST_F(StepInstantiationTest, TimeStampIsALocalWithAWrappedInitialiser) {
  addStep(stepList, "Stamp", {{"when", values.date(42822 + (10 * 3600 + 5 * 60 + 9) / 86400.0)}});
  expectTexts({"    struct tm when = { 9 /* second */, 5 /* minute */, 10 /* hour */,\n"
               "         28 /* day */, 3 /* month */, 2017 /* year */,\n"
               "         3 /* day of week */, 87 /* day of year */, 0 /* is DST */};\n",
               "", "\terrChk(Stamp(when));\n\n", ""},
              runSteps(names, library, stepList));
}

TEST_F(StepInstantiationTest, InlineBodyIsCopiedWithItsLocalsRenamedPerStep) {
  addStep(stepList, "Accumulate", {{"value", values.real(1.5)}});
  addStep(stepList, "Accumulate", {{"value", values.real(2)}});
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
              runSteps(names, library, stepList));
}

TEST_F(StepInstantiationTest, FailuresNameTheStepAndParameter) {
  struct Case {
    std::function<void(StepList&, VariantPool&)> configure;
    std::string cause;
  };
  const std::vector<Case> cases = {
      {[](StepList& list, VariantPool&) {
         addStep(list, "Gain");
         addStep(list, "Gian");
       },
       "step 1 names the template function \"Gian\", which " +
           (library.directory / "step.c").string() + " does not define; did you mean \"Gain\"?"},
      {[](StepList& list, VariantPool&) {
         addStep(list, "Gain", {}, {{"in", 5, "out"}});
       },
       "step 0 links its parameter \"in\" of \"Gain\" to step 5, but the task's steps are "
       "numbered 0 to 0"},
      {[](StepList& list, VariantPool&) {
         addStep(list, "Acquire", {{"channel", nullptr}});
       },
       "step 0, parameter \"channel\" of \"Acquire\" is configured without a value"},
      {[](StepList& list, VariantPool& pool) {
         addStep(list, "Stamp", {{"when", pool.integer(3)}});
       },
       "step 0, parameter \"when\" of \"Stamp\" is a time stamp, but its configured value is not "
       "a date"},
      {[](StepList& list, VariantPool& pool) {
         addStep(list, "Scale", {{"data", pool.cube()}});
       },
       "the value of step 0, parameter \"data\" of \"Scale\" cannot be written: arrays of three "
       "or more dimensions are not supported"},
  };
  for (const Case& each : cases) {
    names.clearRegistries();
    StepList list;
    each.configure(list, values);
    try {
      runSteps(names, library, list);
      ADD_FAILURE() << "no failure for: " << each.cause;
    } catch (const StatusException& failure) {
      EXPECT_EQ(E_FAIL, failure.status);
      EXPECT_EQ(each.cause, failure.cause);
    }
  }
}

TEST(WrapDeclaration, BreaksAfterTheLastCommaOfEverySeventyColumns) {
  const std::string item = "1234.5678,";
  std::string items;
  for (int i = 0; i < 19; ++i) {
    items += item;
  }
  const std::string longArray = "double v[20] = {" + items + "1234.5678};";
  std::string fiveItems, sixItems, twoItems;
  for (int i = 0; i < 6; ++i) {
    sixItems += item;
  }
  fiveItems = sixItems.substr(0, 5 * item.size());
  twoItems = sixItems.substr(0, 2 * item.size());
  const std::string longName(70, 'n');
  const std::string seventy = "int a," + std::string(59, 'b') + ";";  // 70 with the indent

  struct Case {
    std::string text;
    int indent;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"int n = 5;", 4, "    int n = 5;"},
      {seventy, 4, "    " + seventy},
      {"int a," + std::string(60, 'b') + ";", 4,
       "    int a,\n        " + std::string(60, 'b') + ";"},
      {longArray, 4,
       "    double v[20] = {" + fiveItems + "\n        " + sixItems + "\n        " + sixItems +
           "\n        " + twoItems + "1234.5678};"},
      // No comma within the first window: the first one after it ends the line.
      {"int " + longName + ", b;", 4, "    int " + longName + ",\n         b;"},
      {"int " + longName + longName + ";", 4, "    int " + longName + longName + ";"},
      {"int " + longName + ", b;", 2, "  int " + longName + ",\n     b;"},
  };
  for (const Case& each : cases) {
    std::string text = each.text;
    wrapDeclaration(text, each.indent);
    EXPECT_EQ(each.expected, text) << each.text;
  }
}

TEST(IndentCode, IndentsEveryLineButNoneAfterTheLastLineFeed) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a;", "    a;"},
      {"a;\nb;", "    a;\n    b;"},
      {"a;\n\nb;\n", "    a;\n    \n    b;\n"},
      {"", "    "},
  };
  for (const auto& [text, expected] : cases) {
    std::string indented = text;
    indentCode(indented, 4);
    EXPECT_EQ(expected, indented) << text;
  }
}

}  // namespace
}  // namespace CCodeGenerator
