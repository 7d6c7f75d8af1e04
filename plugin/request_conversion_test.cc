/*
 * Converts small hand-built requests and checks the resulting step list field by field. The cases
 * cover an empty request, the difference between paths, which keep their characters, and names,
 * which become C identifiers, and the effect of LC_CTYPE on both. Each list is held by
 * OwnedStepList, so it is freed through freeStepList even when an ASSERT leaves the test early.
 */
#include "plugin/request_conversion.h"

#include <gtest/gtest.h>

#include <clocale>
#include <memory>
#include <string>

namespace CCodeGenerator {
namespace {

struct StepListDeleter {
  void operator()(StepList* list) const { freeStepList(list); }
};
using OwnedStepList = std::unique_ptr<StepList, StepListDeleter>;

// Switches LC_CTYPE for one test and restores it afterwards.
class CtypeLocale {
 public:
  // A null name only asks for the current locale. The answer is copied into a string at once,
  // because a later setlocale call may overwrite the storage it points to.
  explicit CtypeLocale(const char* name) : previous_(std::setlocale(LC_CTYPE, nullptr)) {
    // setlocale returns null and changes nothing when the locale is not installed, which the tests
    // catch by asserting active.
    active = std::setlocale(LC_CTYPE, name) != nullptr;
  }
  ~CtypeLocale() { std::setlocale(LC_CTYPE, previous_.c_str()); }

  bool active = false;

 private:
  std::string previous_;
};

TEST(RequestConversionTest, EmptyRequestGivesAnEmptyList) {
  // The null arrays are never read, because all three counts are 0.
  const CodeGenRequest request{7, nullptr, nullptr, nullptr, 0, 0, 0};
  OwnedStepList list(convertRequest(&request));
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->steps.empty());
  EXPECT_TRUE(list->outputs.empty());
  EXPECT_TRUE(list->inputs.empty());
  freeStepList(nullptr);  // accepted and ignored
}

TEST(RequestConversionTest, CopiesEveryFieldAndSanitisesOnlyNames) {
  VARIANT first{};
  VARIANT second{};
  // "2nd value" loses its space and, as an identifier cannot start with a digit, gains an
  // underscore: "_2ndvalue".
  CodeGenRequestValue values[] = {{1, u"gain", &first}, {2, u"2nd value", &second}};
  CodeGenRequestLink links[] = {{3, u"out put", 0, u"in-put"}};
  CodeGenRequestStep steps[] = {
      {4, u"C:\\My Templates\\acq 1.c", u"Acq Read!", values, nullptr, 2, 0},
      {5, u"other.c", u"Scale", nullptr, links, 0, 1},
  };
  CodeGenRequestBinding outputs[] = {{6, u"mean value", u"mean", 1}};
  CodeGenRequestBinding inputs[] = {{7, u"rate", u"rate", 0}, {8, nullptr, u"", 9}};
  const CodeGenRequest request{9, steps, outputs, inputs, 2, 1, 2};

  OwnedStepList list(convertRequest(&request));
  ASSERT_EQ(list->steps.size(), 2u);

  const StepEntry& acquire = list->steps[0];
  // The blanks, colon and backslashes survive because a path is not sanitised, while "Acq Read!"
  // below loses its blank and exclamation mark.
  EXPECT_EQ(acquire.templatePath, "C:\\My Templates\\acq 1.c");
  EXPECT_EQ(acquire.templateFunction, "AcqRead");
  ASSERT_EQ(acquire.values.size(), 2u);
  EXPECT_EQ(acquire.values[0].parameterName, "gain");
  EXPECT_EQ(acquire.values[0].value, &first);  // read in place, never copied
  EXPECT_EQ(acquire.values[1].parameterName, "_2ndvalue");
  EXPECT_EQ(acquire.values[1].value, &second);
  EXPECT_TRUE(acquire.links.empty());
  // Conversion leaves bindings empty.
  EXPECT_TRUE(acquire.bindings.empty());

  const StepEntry& scale = list->steps[1];
  EXPECT_EQ(scale.templateFunction, "Scale");
  EXPECT_TRUE(scale.values.empty());
  ASSERT_EQ(scale.links.size(), 1u);
  EXPECT_EQ(scale.links[0].sourceName, "output");
  EXPECT_EQ(scale.links[0].sourceStep, 0u);
  EXPECT_EQ(scale.links[0].parameterName, "input");

  ASSERT_EQ(list->outputs.size(), 1u);
  EXPECT_EQ(list->outputs[0].functionParameterName, "meanvalue");
  EXPECT_EQ(list->outputs[0].parameterName, "mean");
  EXPECT_EQ(list->outputs[0].step, 1u);

  // A null or empty name is no identifier; step indexes are not checked.
  ASSERT_EQ(list->inputs.size(), 2u);
  EXPECT_EQ(list->inputs[0].functionParameterName, "rate");
  // The null name and the empty one take different routes through the conversion, yet both have to
  // end in the same replacement.
  EXPECT_EQ(list->inputs[1].functionParameterName, "_INVALID_IDENTIFIER_REPLACED_");
  EXPECT_EQ(list->inputs[1].parameterName, "_INVALID_IDENTIFIER_REPLACED_");
  EXPECT_EQ(list->inputs[1].step, 9u);

  // Bindings the engine adds later go with the list.
  list->steps[0].bindings.push_back(new ParameterBinding);
}

TEST(RequestConversionTest, TextFollowsTheCtypeLocale) {
  const CodeGenRequestStep step{0, u"Me\u00DFwerte/acq.c", u"Gr\u00F6\u00DFe", nullptr, nullptr, 0,
                                0};
  // The request's field is a pointer to non-const, but conversion only reads the steps, so the
  // cast is harmless.
  const CodeGenRequest request{0, const_cast<CodeGenRequestStep*>(&step), nullptr, nullptr, 1, 0,
                               0};
  {
    // The locale has to be set before convertRequest, which looks at the codeset once for the
    // whole request.
    CtypeLocale locale("C.UTF-8");
    ASSERT_TRUE(locale.active);
    OwnedStepList list(convertRequest(&request));
    EXPECT_EQ(list->steps[0].templatePath, "Me\xC3\x9Fwerte/acq.c");
    // Multibyte characters never become part of an identifier.
    EXPECT_EQ(list->steps[0].templateFunction, "Gre");
  }
  {
    CtypeLocale locale("C");
    ASSERT_TRUE(locale.active);
    // The same text addresses are converted again. The cache of names lives only as long as one
    // convertRequest call, so nothing from the UTF-8 pass can reappear.
    OwnedStepList list(convertRequest(&request));
    // The C locale has no sharp s, so a single question mark replaces it in the path.
    EXPECT_EQ(list->steps[0].templatePath, "Me?werte/acq.c");
    EXPECT_EQ(list->steps[0].templateFunction, "Gre");
  }
  // Starts non-empty to show that null clears the output and does not leave it as it was.
  std::string narrow = "stale";
  toNarrow(nullptr, narrow);
  EXPECT_EQ(narrow, "");
}

}  // namespace
}  // namespace CCodeGenerator
