#include "plugin/request_conversion.h"

#include <gtest/gtest.h>

#include "testsupport/ctype_locale.h"

#include <clocale>
#include <string>

namespace CCodeGenerator {
namespace {

using orvek_testing::CtypeLocale;

TEST(RequestConversionTest, EmptyRequestGivesAnEmptyTask) {
  const CodeGenRequest request{7, nullptr, nullptr, nullptr, 0, 0, 0};
  const Task task = convertRequest(request, NameConversion());
  EXPECT_TRUE(task.steps.empty());
  EXPECT_TRUE(task.outputs.empty());
  EXPECT_TRUE(task.inputs.empty());
}

TEST(RequestConversionTest, CopiesEveryFieldAndSanitisesOnlyNames) {
  VARIANT first{};
  VARIANT second{};
  CodeGenRequestValue values[] = {{1, u"gain", &first}, {2, u"2nd value", &second}};
  CodeGenRequestLink links[] = {{3, u"out put", 0, u"in-put"}};
  CodeGenRequestStep steps[] = {
      {4, u"C:\\My Templates\\acq 1.c", u"Acq Read!", values, nullptr, 2, 0},
      {5, u"other.c", u"Scale", nullptr, links, 0, 1},
  };
  CodeGenRequestBinding outputs[] = {{6, u"mean value", u"mean", 1}};
  CodeGenRequestBinding inputs[] = {{7, u"rate", u"rate", 0}, {8, nullptr, u"", 9}};
  const CodeGenRequest request{9, steps, outputs, inputs, 2, 1, 2};

  const Task task = convertRequest(request, NameConversion());
  ASSERT_EQ(task.steps.size(), 2u);

  const TaskStep& acquire = task.steps[0];
  EXPECT_EQ(task.templatePathOf(acquire), "C:\\My Templates\\acq 1.c");
  EXPECT_EQ(task.name(acquire.function), "AcqRead");
  ASSERT_EQ(task.valuesOf(acquire).size(), 2u);
  EXPECT_EQ(task.name(task.valuesOf(acquire)[0].parameter), "gain");
  EXPECT_EQ(task.valuesOf(acquire)[0].value, &first);  // read in place, never copied
  EXPECT_EQ(task.name(task.valuesOf(acquire)[1].parameter), "_2ndvalue");
  EXPECT_EQ(task.valuesOf(acquire)[1].value, &second);
  EXPECT_TRUE(task.linksOf(acquire).empty());

  const TaskStep& scale = task.steps[1];
  EXPECT_EQ(task.templatePathOf(scale), "other.c");
  EXPECT_EQ(task.name(scale.function), "Scale");
  EXPECT_TRUE(task.valuesOf(scale).empty());
  ASSERT_EQ(task.linksOf(scale).size(), 1u);
  EXPECT_EQ(task.name(task.linksOf(scale)[0].from), "output");
  EXPECT_EQ(task.linksOf(scale)[0].fromStep, 0u);
  EXPECT_EQ(task.name(task.linksOf(scale)[0].parameter), "input");

  ASSERT_EQ(task.outputs.size(), 1u);
  EXPECT_EQ(task.name(task.outputs[0].name), "meanvalue");
  EXPECT_EQ(task.name(task.outputs[0].parameter), "mean");
  EXPECT_EQ(task.outputs[0].step, 1u);

  // A null or empty name is no identifier; step indexes are not checked.
  ASSERT_EQ(task.inputs.size(), 2u);
  EXPECT_EQ(task.name(task.inputs[0].name), "rate");
  EXPECT_EQ(task.name(task.inputs[1].name), "_INVALID_IDENTIFIER_REPLACED_");
  EXPECT_EQ(task.name(task.inputs[1].parameter), "_INVALID_IDENTIFIER_REPLACED_");
  EXPECT_EQ(task.inputs[1].step, 9u);

  // Each distinct name is kept once, whichever record carries it.
  EXPECT_EQ(task.inputs[0].name, task.inputs[0].parameter);
  EXPECT_EQ(task.inputs[1].name, task.inputs[1].parameter);
}

TEST(RequestConversionTest, TextFollowsTheCtypeLocaleOfTheConversion) {
  const CodeGenRequestStep step{0, u"Me\u00DFwerte/acq.c", u"Gr\u00F6\u00DFe", nullptr, nullptr, 0,
                                0};
  const CodeGenRequest request{0, const_cast<CodeGenRequestStep*>(&step), nullptr, nullptr, 1, 0,
                               0};
  {
    CtypeLocale locale("C.UTF-8");
    ASSERT_TRUE(locale.active);
    const Task task = convertRequest(request, NameConversion());
    EXPECT_EQ(task.templatePathOf(task.steps[0]), "Me\xC3\x9Fwerte/acq.c");
    // Multibyte characters never become part of an identifier.
    EXPECT_EQ(task.name(task.steps[0].function), "Gre");
  }
  {
    CtypeLocale locale("C");
    ASSERT_TRUE(locale.active);
    const Task task = convertRequest(request, NameConversion());
    EXPECT_EQ(task.templatePathOf(task.steps[0]), "Me?werte/acq.c");
    EXPECT_EQ(task.name(task.steps[0].function), "Gre");
  }
}

}  // namespace
}  // namespace CCodeGenerator
