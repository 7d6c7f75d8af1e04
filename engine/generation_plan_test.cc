#include "engine/generation_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/test_template.h"
#include "model/parameter.h"
#include "model/template_function.h"
#include "model/unique_names.h"

namespace CCodeGenerator {
namespace {

using engine_testing::kErrorDirectives;
using engine_testing::TaskBuilder;
using engine_testing::TemplateInFolder;
using engine_testing::VariantPool;

const std::string kLibrary = kErrorDirectives + R"(/*[[ AUTO_GEN_ARRAY_SIZE_PARAMS ]]*/
template static int Gain(double in, double gain, double *out /*[[ OUT ]]*/);
template static int Fill(double data[] /*[[ OUT, ARRAY_SIZE = "n", SIZE_PARAM = "n" ]]*/, int n);
template static int Loop(int a /*[[ SIZE_PARAM = "b" ]]*/, int b /*[[ SIZE_PARAM = "a" ]]*/);
template inline static void Sum(double value, double *total /*[[ OUT ]]*/);
template static int Pair(int *v /*[[ OUT ]]*/, int *V /*[[ OUT ]]*/);
#define LIMIT 4

template static int Gain(double in, double gain, double *out /*[[ OUT ]]*/)
{
    return 0;
}
template static int Fill(double data[] /*[[ OUT, ARRAY_SIZE = "n", SIZE_PARAM = "n" ]]*/, int n)
{
    return 0;
}
template static int Loop(int a /*[[ SIZE_PARAM = "b" ]]*/, int b /*[[ SIZE_PARAM = "a" ]]*/)
{
    return 0;
}
template static int Pair(int *v /*[[ OUT ]]*/, int *V /*[[ OUT ]]*/)
{
    return 0;
}
template inline static void Sum(double value, double *total /*[[ OUT ]]*/)
{
    double out = value;
    *total = out;
Error:
    return;
}
)";

using Kind = PlanNote::Kind;

struct ExpectedNote {
  Kind kind;
  uint32_t step;
  uint32_t index;
  uint32_t first = 0;
  bool isOutput = false;
};

// Every note of a task with each mistake once, at the place the mistake is,
// and the one of them that ends a run before any step is written.
TEST(GenerationPlan, NotesStandAtTheirPlacesAndTheFirstFatalOneEndsTheRun) {
  const TemplateInFolder library(kLibrary);
  VariantPool values;
  struct Case {
    const char* description;
    TaskBuilder task;
    std::vector<ExpectedNote> notes;
    int fatal;  // the note that ends the run before writing, -1 for none
  };
  std::vector<Case> cases;
  cases.push_back({"values and links naming nothing or a parameter twice", TaskBuilder(),
                   {{Kind::kValueNamesNoParameter, 1, 0},
                    {Kind::kSecondValue, 1, 2, 1},
                    {Kind::kLinkNamesNoParameter, 1, 0},
                    {Kind::kSecondLink, 1, 2, 1}},
                   -1});
  cases.back()
      .task.addStep("Gain")
      .addStep("Gain", {{"nope", values.real(1)}, {"gain", values.real(2)}, {"GAIN", values.real(3)}},
               {{"none", 0, "out"}, {"in", 0, "out"}, {"IN", 0, "out"}});
  cases.push_back({"links from no step, from itself, from later and from nothing", TaskBuilder(),
                   {{Kind::kLinkFromNoStep, 0, 0},
                    {Kind::kLinkFromItself, 0, 1},
                    {Kind::kLinkFromLaterStep, 0, 2},
                    {Kind::kLinkFromNoParameter, 1, 0}},
                   0});
  cases.back()
      .task.addStep("Gain", {}, {{"in", 7, "out"}, {"gain", 0, "out"}, {"out", 1, "out"}})
      .addStep("Gain", {}, {{"in", 0, "nope"}});
  cases.push_back({"an undefined function comes before the links of its step", TaskBuilder(),
                   {{Kind::kUndefinedFunction, 0, 0}, {Kind::kLinkFromNoStep, 0, 0}},
                   0});
  cases.back().task.addStep("Gian", {}, {{"in", 3, "out"}});
  cases.push_back({"entries: size entries are added, and stop at the first that fails",
                   TaskBuilder(),
                   {{Kind::kEntryNamesNoParameter, 0, 0},
                    {Kind::kEntryNamesNoStep, 4, 1},
                    {Kind::kSizeParamLoop, 1, 4, 0, true},
                    {Kind::kOutputNotOut, 1, 2, 0, true}},
                   0});
  cases.back()
      .task.addStep("Fill")
      .addStep("Loop")
      .addInput("x", 0, "nope")
      .addInput("y", 4, "in")
      .addOutput("d", 0, "data")
      .addOutput("a", 1, "a");
  cases.push_back({"a value and a link for one parameter: the value counts",
                   TaskBuilder(),
                   {{Kind::kValueAndLink, 1, 1, 0}},
                   -1});
  cases.back().task.addStep("Gain").addStep("Gain", {{"gain", values.real(2)}},
                                            {{"in", 0, "out"}, {"GAIN", 0, "gain"}});
  cases.push_back({"entries named like a keyword of C or C++ or like a template function",
                   TaskBuilder(),
                   {{Kind::kEntryNamedLikeKeyword, 0, 0},
                    {Kind::kEntryNamedLikeFunction, 0, 1},
                    {Kind::kEntryNamedLikeKeyword, 0, 0, 0, true},
                    {Kind::kEntryNamedLikeFunction, 0, 1, 0, true}},
                   0});
  cases.back()
      .task.addStep("Gain")
      .addInput("double", 0, "in")
      .addInput("Gain", 0, "gain")
      .addOutput("class", 0, "out")
      .addOutput("Fill", 0, "out");
  cases.push_back({"names the generated function cannot have, and an output of an input",
                   TaskBuilder(),
                   {{Kind::kInputsDifferInCase, 0, 2, 0},
                    {Kind::kInputNamedLikeErrorVariable, 0, 3},
                    {Kind::kEntryNamedLikeMacro, 0, 4},
                    {Kind::kOutputNotOut, 0, 0, 0, true},
                    {Kind::kOutputNamedLikeInput, 0, 0, 0, true},
                    {Kind::kOutputNamedLikeOutput, 0, 2, 1, true},
                    {Kind::kOutputNamedLikeInput, 0, 3, 4, true},
                    {Kind::kEntryNamedLikeMacro, 0, 3, 0, true}},
                   1});
  cases.back()
      .task.addStep("Gain")
      .addInput("rate", 0, "in")
      .addInput("rate", 0, "in")
      .addInput("Rate", 0, "gain")
      .addInput("error", 0, "gain")
      .addInput("LIMIT", 0, "gain")
      .addOutput("RATE", 0, "gain")
      .addOutput("sum", 0, "out")
      .addOutput("SUM", 0, "out")
      .addOutput("LIMIT", 0, "out");
  for (Case& each : cases) {
    const GenerationPlan plan = planGeneration(*library.parsed, each.task.task);
    ASSERT_EQ(each.notes.size(), plan.notes.size()) << each.description;
    for (size_t n = 0; n < each.notes.size(); ++n) {
      const ExpectedNote& expected = each.notes[n];
      const PlanNote& note = plan.notes[n];
      EXPECT_EQ(expected.kind, note.kind) << each.description << ", note " << n;
      EXPECT_EQ(expected.step, note.step) << each.description << ", note " << n;
      EXPECT_EQ(expected.index, note.index) << each.description << ", note " << n;
      EXPECT_EQ(expected.first, note.first) << each.description << ", note " << n;
      EXPECT_EQ(expected.isOutput, note.isOutput) << each.description << ", note " << n;
    }
    EXPECT_EQ(each.fatal < 0 ? kNoIndex : static_cast<uint32_t>(each.fatal),
              plan.failureBeforeWriting)
        << each.description;
  }
}

// The generated function's name must be none of the template's: of a
// template or utility function, or of a macro.
TEST(GenerationPlan, AFunctionNameThatTheTemplateTakesIsFatal) {
  const TemplateInFolder library(kLibrary +
                                 "utility static int helper(void);\n"
                                 "utility static int helper(void) { return 0; }\n");
  TaskBuilder builder;
  builder.addStep("Gain");
  for (const char* taken : {"Gain", "helper", "LIMIT"}) {
    const GenerationPlan plan = planGeneration(*library.parsed, builder.task, taken);
    ASSERT_EQ(1u, plan.notes.size()) << taken;
    EXPECT_EQ(Kind::kFunctionNameTaken, plan.notes[0].kind) << taken;
    EXPECT_EQ(0u, plan.failureBeforeWriting) << taken;
  }
  for (const char* free : {"gain", "Run", ""})
    EXPECT_TRUE(planGeneration(*library.parsed, builder.task, free).notes.empty()) << free;
}

TEST(GenerationPlan, SizeEntriesFollowTheirArraysAndOutputsGetFreeNames) {
  const TemplateInFolder library(kLibrary);
  TaskBuilder builder;
  builder.addStep("Fill").addStep("Fill").addOutput("data", 0, "data").addOutput("n", 1, "DATA");
  const GenerationPlan plan = planGeneration(*library.parsed, builder.task);
  ASSERT_EQ(4u, plan.outputs.size());
  const std::vector<std::string> names = {"data", "dataSize", "n", "nSize"};
  const std::vector<std::string> finalNames = {"data2", "dataSize", "n2", "nSize"};
  const std::vector<std::string> copies = {"data", "n", "data1", "n1"};
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(names[k], plan.outputs[k].name);
    EXPECT_EQ(k % 2 == 1, plan.outputs[k].addedForSize);
    EXPECT_EQ(k / 2, plan.outputs[k].origin);
    EXPECT_EQ(finalNames[k], plan.outputs[k].finalName);
    EXPECT_EQ(copies[k], plan.outputs[k].copySource);
  }
}

// An output reads the variable of the last parameter of its name, ignoring
// case, that has one; the first of that name is the one it stands for.
TEST(GenerationPlan, AnOutputCopiesTheLastVariableOfItsParametersName) {
  const TemplateInFolder library(kLibrary);
  TaskBuilder builder;
  builder.addStep("Pair").addOutput("r", 0, "v").addOutput("s", 0, "V");
  const GenerationPlan plan = planGeneration(*library.parsed, builder.task);
  ASSERT_EQ(2u, plan.outputs.size());
  for (const PlannedEntry& output : plan.outputs) {
    EXPECT_EQ(plan.parameterIndex(0, 0), output.parameter);
    EXPECT_EQ("v1", output.copySource);
  }
}

// Replays the names of `plan` through the registry in the order a run
// takes them; each name it hands out must be the plan's.
void expectNamesOfTheRegistry(const GenerationPlan& plan, const std::string& label) {
  UniqueNames registry;
  registry.reserveName("error");
  for (const PlannedEntry& input : plan.inputs)
    registry.reserveName(std::string(input.name));
  std::string made;
  for (uint32_t s = 0; s < plan.steps.size(); ++s) {
    for (uint32_t p = 0; p < plan.parametersOf(s).size(); ++p) {
      const std::string_view own = plan.ownName(plan.parameterIndex(s, p));
      if (own.empty())
        continue;
      const std::string& name = plan.parametersOf(s)[p].parameter->name;
      registry.makeUniqueName(name, made);
      ASSERT_EQ(made, own) << label << ", step " << s << ", " << name;
    }
    const std::span<const std::string_view> locals = plan.localsOf(s);
    for (size_t l = 0; l < locals.size(); ++l) {
      registry.makeUniqueName(plan.steps[s].function->localVarDecls[l]->name, made);
      ASSERT_EQ(made, locals[l]) << label << ", step " << s;
    }
  }
  for (const PlannedEntry& output : plan.outputs) {
    if (output.parameter == kNoIndex)
      continue;
    registry.makeUniqueName(output.name, made);
    ASSERT_EQ(made, output.finalName) << label << ", output " << output.name;
  }
}

// The plan's names are the registry's: replayed in the order a run takes
// them, each name the registry hands out is the one the plan holds.  Once
// with no name ending in a digit, and once with such names, where the
// registry has to skip taken numbers.
TEST(GenerationPlan, NamesAreThoseTheNameRegistryHandsOut) {
  for (const bool withDigits : {false, true}) {
    const std::string tail = withDigits ? "out1" : "result";
    const TemplateInFolder library(kLibrary);
    TaskBuilder builder;
    for (int s = 0; s < 12; ++s) {
      builder.addStep(s % 3 == 2 ? "Sum" : "Gain");
      if (s % 4 == 1)
        builder.addInput(s % 8 == 1 ? "OUT" : "total", static_cast<uint32_t>(s), "in");
    }
    builder.addOutput(tail, 11, "total").addOutput("out", 3, "out").addOutput("Out", 4, "out");
    const GenerationPlan plan = planGeneration(*library.parsed, builder.task);
    expectNamesOfTheRegistry(plan, withDigits ? "with digits" : "without digits");
  }
}

// The same over many tasks made at random from names that collide in every
// way a suffix can: case, digits that a stem ends in, digits that make
// another name, leading zeros.
TEST(GenerationPlan, NamesOfRandomTasksAreThoseTheNameRegistryHandsOut) {
  const TemplateInFolder library(kErrorDirectives + R"(
template static int F(int x, int *y /*[[ OUT ]]*/);
template static int G(int x1, int *X11 /*[[ OUT ]]*/, int *y01 /*[[ OUT ]]*/);
template inline static void H(int *x /*[[ OUT ]]*/);

template static int F(int x, int *y /*[[ OUT ]]*/)
{
    return 0;
}
template static int G(int x1, int *X11 /*[[ OUT ]]*/, int *y01 /*[[ OUT ]]*/)
{
    return 0;
}
template inline static void H(int *x /*[[ OUT ]]*/)
{
    int y1 = 0;
    *x = y1;
Error:
    return;
}
)");
  const std::vector<std::string> functions = {"F", "G", "H"};
  const std::vector<std::string> pool = {"x", "X", "x1", "x11", "x2", "X12", "y",
                                         "y1", "y01", "Y10", "error", "error1"};
  uint32_t random = 12345;
  const auto next = [&random](uint32_t bound) {
    random = random * 1103515245 + 12345;
    return (random >> 16) % bound;
  };
  for (int round = 0; round < 300; ++round) {
    TaskBuilder builder;
    const uint32_t steps = 1 + next(6);
    for (uint32_t s = 0; s < steps; ++s)
      builder.addStep(functions[next(3)]);
    for (uint32_t k = next(3); k > 0; --k)
      builder.addInput(pool[next(pool.size())], next(steps), "x");
    for (uint32_t k = next(5); k > 0; --k)
      builder.addOutput(pool[next(pool.size())], next(steps), next(2) == 0 ? "y" : "x");
    const GenerationPlan plan = planGeneration(*library.parsed, builder.task);
    expectNamesOfTheRegistry(plan, "round " + std::to_string(round));
    if (::testing::Test::HasFatalFailure())
      return;
  }
}

TEST(GenerationPlan, RenamedOutputsKnowWhoTookTheNameFirst) {
  const TemplateInFolder library(kLibrary);
  TaskBuilder builder;
  builder.addStep("Gain").addStep("Sum").addInput("rate", 0, "gain");
  builder.addOutput("ERROR", 0, "out")
      .addOutput("Rate", 0, "out")
      .addOutput("OUT", 0, "out")
      .addOutput("out1", 1, "total")
      .addOutput("result", 1, "total")
      .addOutput("Result", 0, "out")
      .addOutput("fresh", 0, "out");
  const GenerationPlan plan = planGeneration(*library.parsed, builder.task);
  struct Expected {
    std::string finalName;
    std::string taken;
    NameOwner::Kind kind;
    uint32_t step;
    std::string subject;
  };
  const std::vector<Expected> expected = {
      {"error1", "error", NameOwner::Kind::kErrorVariable, 0, ""},
      {"rate1", "rate", NameOwner::Kind::kFunctionInput, 0, "rate"},
      {"out2", "out", NameOwner::Kind::kStepVariable, 0, ""},
      {"out11", "out1", NameOwner::Kind::kInlineLocal, 1, "Sum"},
      {"result", "", NameOwner::Kind::kStepVariable, 0, ""},
      {"result1", "result", NameOwner::Kind::kOutput, 0, "result"},
      {"fresh", "", NameOwner::Kind::kStepVariable, 0, ""},
  };
  ASSERT_EQ(expected.size(), plan.outputs.size());
  for (size_t k = 0; k < expected.size(); ++k) {
    const PlannedEntry& output = plan.outputs[k];
    EXPECT_EQ(expected[k].finalName, output.finalName) << k;
    EXPECT_EQ(expected[k].taken, output.takenName) << k;
    if (output.finalName == output.name)
      continue;
    EXPECT_EQ(expected[k].kind, output.owner.kind) << k;
    EXPECT_EQ(expected[k].step, output.owner.step) << k;
    EXPECT_EQ(expected[k].subject, output.owner.subject) << k;
  }
}

}  // namespace
}  // namespace CCodeGenerator
