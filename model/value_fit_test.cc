#include "model/value_fit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "frontend/test_scanned_tokens.h"
#include "host/task/task_file.h"

namespace CCodeGenerator {
namespace {

using DirectiveEntry = std::pair<std::string, std::string>;

std::unique_ptr<Parameter> makeParameter(const std::string& type, int pointerLevel, bool isArray,
                                         const std::vector<DirectiveEntry>& directives = {},
                                         const std::string& name = "p") {
  std::vector<Directive*> owned;
  for (const DirectiveEntry& entry : directives)
    owned.push_back(testing::newDirective(entry.first, entry.second));
  return std::make_unique<Parameter>(name, type, pointerLevel, isArray, owned);
}

// A value as a task file writes it, read as the program reads task files.
class TaskValue {
 public:
  explicit TaskValue(const std::string& json)
      : file_(OrvekHost::TaskFile::fromText(
            R"({"steps": [{"template": "t.c", "function": "F", "values": {"v": )" + json + "}}]}",
            "task.json")) {}
  const VARIANT& operator*() const { return *file_->task().values[0].value; }

 private:
  std::unique_ptr<OrvekHost::TaskFile> file_;
};

const char* kindName(ValueMisfit::Kind kind) {
  switch (kind) {
    case ValueMisfit::Kind::kNone:
      return "fits";
    case ValueMisfit::Kind::kStringForNonString:
      return "string for non-string";
    case ValueMisfit::Kind::kArrayForScalar:
      return "array for scalar";
    case ValueMisfit::Kind::kScalarForArray:
      return "scalar for array";
    case ValueMisfit::Kind::kTwoDimensionsForOne:
      return "two dimensions for one";
    case ValueMisfit::Kind::kOneDimensionForTwo:
      return "one dimension for two";
    case ValueMisfit::Kind::kNumberForNonNumber:
      return "number for non-number";
    case ValueMisfit::Kind::kFraction:
      return "fraction";
    case ValueMisfit::Kind::kOutOfRange:
      return "out of range";
  }
  return "?";
}

// "fraction 2.5 at [1]": the kind, the number and the element it is in.
std::string shown(const ValueMisfit& misfit) {
  std::string text = kindName(misfit.kind);
  if (!misfit.number.empty())
    text += " " + misfit.number;
  if (misfit.inElement) {
    text += " at [" + std::to_string(misfit.index[0]) + "]";
    if (misfit.dimensions == 2)
      text += "[" + std::to_string(misfit.index[1]) + "]";
  }
  return text;
}

TEST(ValueFitTest, EachKindOfValueAgainstEachKindOfDeclaration) {
  struct Case {
    std::string type;
    int pointerLevel;
    bool isArray;
    std::vector<DirectiveEntry> directives;
    std::string value;
    std::string expected;
  };
  const Case cases[] = {
      // Strings: a char pointer or array takes one; nothing else does.
      {"char", 1, false, {}, R"("dev0")", "fits"},
      {"void", 1, false, {}, R"("dev0")", "fits"},
      {"char", 0, true, {}, R"("dev0")", "fits"},
      {"unsigned char", 0, true, {}, R"("dev0")", "fits"},
      {"unsigned char", 1, false, {}, R"("dev0")", "string for non-string"},
      {"char", 0, false, {}, R"("a")", "string for non-string"},
      {"char", 2, false, {}, R"("a")", "string for non-string"},
      {"double", 0, false, {}, R"("2.5")", "string for non-string"},
      {"double", 0, true, {}, R"("2.5")", "scalar for array"},
      {"struct tm", 0, false, {}, R"("now")", "string for non-string"},
      // A typedef may be anything, and an ENUM string is the table's.
      {"DevName", 0, false, {}, R"("dev0")", "fits"},
      {"DevName", 0, true, {}, R"("dev0")", "fits"},
      {"int", 0, false, {{"ENUM", "Mode"}}, R"("fast")", "fits"},
      // Arrays: an array or a pointer takes one, of its dimensions.
      {"double", 0, true, {}, "[1.5, 2]", "fits"},
      {"double", 1, false, {}, "[1.5, 2]", "fits"},
      {"double", 0, false, {}, "[1.5, 2]", "array for scalar"},
      {"double", 0, false, {}, "[]", "array for scalar"},
      {"int", 0, false, {{"ENUM", "Mode"}}, "[1]", "array for scalar"},
      {"Samples", 0, false, {}, "[1.5, 2]", "fits"},
      {"double", 0, true, {}, "[[1, 2], [3, 4]]", "two dimensions for one"},
      {"double", 1, true, {}, "[1, 2]", "one dimension for two"},
      {"double", 2, false, {}, "[1, 2]", "one dimension for two"},
      {"Row", 0, true, {}, "[[1, 2], [3, 4]]", "fits"},
      // Scalars for arrays, and numbers for what is not a number.
      {"double", 0, true, {}, "3", "scalar for array"},
      {"Row", 0, true, {}, "3", "scalar for array"},
      {"char", 1, false, {}, "3", "number for non-number"},
      {"char", 1, false, {}, "0", "fits"},
      {"char", 1, false, {}, "false", "fits"},
      {"struct tm", 0, false, {}, "3", "number for non-number"},
      // Integers: whole, and in the type's range.
      {"int", 0, false, {}, "3", "fits"},
      {"int", 0, false, {}, "3.0", "fits"},
      {"int", 0, false, {}, "3.5", "fraction 3.5"},
      {"unsigned char", 0, false, {}, "255", "fits"},
      {"unsigned char", 0, false, {}, "256", "out of range 256"},
      {"unsigned char", 0, false, {}, "-1", "out of range -1"},
      {"signed char", 0, false, {}, "-128", "fits"},
      {"char", 0, false, {}, "200", "fits"},
      {"char", 0, false, {}, "-129", "out of range -129"},
      {"short", 0, false, {}, "32768", "out of range 32768"},
      {"unsigned", 0, false, {}, R"({"type": "UI4", "value": 4294967295})", "fits"},
      {"int", 0, false, {}, R"({"type": "I8", "value": 2147483648})", "out of range 2147483648"},
      {"int", 0, false, {}, R"({"type": "I8", "value": -2147483648})", "fits"},
      {"long long", 0, false, {}, R"({"type": "I8", "value": -9223372036854775808})", "fits"},
      {"unsigned long long",
       0,
       false,
       {},
       R"({"type": "UI8", "value": 18446744073709551615})",
       "fits"},
      {"unsigned long", 0, false, {}, "-1", "out of range -1"},
      {"uint8_t", 0, false, {}, "300", "out of range 300"},
      {"int64_t", 0, false, {}, "1e19", "out of range 1e+19"},
      {"enum Mode", 0, false, {}, "2.5", "fraction 2.5"},
      {"int", 0, false, {}, R"({"type": "CY", "value": 2.5})", "fraction 2.5"},
      {"int", 0, false, {}, R"({"type": "CY", "value": -3})", "fits"},
      {"int", 0, false, {}, R"({"type": "DECIMAL", "value": 7.000})", "fits"},
      {"int", 0, false, {}, R"({"type": "DECIMAL", "value": -0.5})", "fraction -0.5"},
      {"short", 0, false, {}, R"({"type": "DECIMAL", "value": 40000})", "out of range 40000"},
      {"volatile unsigned short int", 0, false, {}, "65535", "fits"},
      {"double", 0, false, {}, "1e300", "fits"},
      {"_Bool", 0, false, {}, "2.5", "fits"},
      {"int", 0, false, {}, "true", "fits"},
      // The elements of an array for an integer type.
      {"int", 0, true, {}, "[1, 2, 3]", "fits"},
      {"int", 0, true, {}, "[1, 2.5, 3]", "fraction 2.5 at [1]"},
      {"unsigned char", 0, true, {}, "[[1, 2], [3, 256]]", "two dimensions for one"},
      {"unsigned char", 1, false, {}, "[1, -2]", "out of range -2 at [1]"},
      {"unsigned char", 1, true, {}, "[[1, 2], [3, 256]]", "out of range 256 at [1][1]"},
      {"short",
       0,
       true,
       {},
       R"({"type": "I4", "value": [1, 70000], "lowerBounds": [5]})",
       "out of range 70000 at [1]"},
      // What the generator does not write as the value is not looked at,
      // nor values without C text, which the writers refuse.
      {"int", 1, false, {{"OUT", ""}}, R"("x")", "fits"},
      {"Stamp", 0, false, {{"TM", ""}}, "3", "fits"},
      {"int", 0, false, {}, "null", "fits"},
      {"double", 0, true, {}, "null", "fits"},
      {"int", 0, false, {}, R"({"type": "DATE", "value": "2024-05-06T14:30:00"})", "fits"},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.type + std::string(testCase.pointerLevel, '*') +
                 (testCase.isArray ? "[]" : "") + " = " + testCase.value);
    const std::unique_ptr<Parameter> parameter =
        makeParameter(testCase.type, testCase.pointerLevel, testCase.isArray, testCase.directives);
    const TaskValue value(testCase.value);
    EXPECT_EQ(shown(valueMisfit(*parameter, *value)), testCase.expected);
  }
}

TEST(ValueFitTest, TheRangeOfAnIntegerTypeIsThatOfEveryTarget) {
  struct Case {
    std::string type;
    int64_t minimum;
    uint64_t maximum;
  };
  const Case cases[] = {
      {"char", -128, 255},
      {"signed char", -128, 127},
      {"short int", -32768, 32767},
      {"int", -2147483648LL, 2147483647},
      {"unsigned", 0, 4294967295u},
      {"long", INT64_MIN, INT64_MAX},
      {"unsigned long long", 0, UINT64_MAX},
      {"size_t", 0, UINT64_MAX},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.type);
    const ParameterCType type = cTypeOf(*makeParameter(testCase.type, 0, false));
    EXPECT_EQ(type.minimum, testCase.minimum);
    EXPECT_EQ(type.maximum, testCase.maximum);
  }
}

TEST(ValueFitTest, ACountIsAPositiveWholeNumber) {
  struct Case {
    std::string value;
    CountMisfit expected;
  };
  const Case cases[] = {
      {"4", CountMisfit::kNone},        {"4.0", CountMisfit::kNone},
      {"0", CountMisfit::kZero},        {"false", CountMisfit::kZero},
      {"-3", CountMisfit::kNegative},   {"2.5", CountMisfit::kFraction},
      {"-0.5", CountMisfit::kFraction}, {R"("4")", CountMisfit::kString},
      {"null", CountMisfit::kNone},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.value);
    EXPECT_EQ(countMisfit(*TaskValue(testCase.value)), testCase.expected);
  }
}

TEST(ValueFitTest, ACountSizesTheArrayThatNamesIt) {
  std::vector<std::unique_ptr<Parameter>> owned;
  owned.push_back(makeParameter("double", 0, true, {{"ARRAY_SIZE", "n"}}, "data"));
  owned.push_back(makeParameter("double", 0, true, {{"SIZE_PARAM", "m"}}, "more"));
  owned.push_back(makeParameter("int", 0, false, {}, "n"));
  owned.push_back(makeParameter("int", 0, false, {}, "m"));
  owned.push_back(makeParameter("double", 1, false, {{"ARRAY_SIZE", "k"}}, "pointer"));
  owned.push_back(makeParameter("int", 0, false, {}, "k"));
  std::vector<const Parameter*> parameters;
  for (const std::unique_ptr<Parameter>& parameter : owned)
    parameters.push_back(parameter.get());
  const CountedArray byArraySize = countedArray(parameters, *owned[2]);
  EXPECT_EQ(byArraySize.array, owned[0].get());
  EXPECT_STREQ(byArraySize.directive, DirectiveKey::kArraySize);
  const CountedArray bySizeParam = countedArray(parameters, *owned[3]);
  EXPECT_EQ(bySizeParam.array, owned[1].get());
  EXPECT_STREQ(bySizeParam.directive, DirectiveKey::kSizeParam);
  // ARRAY_SIZE sizes only an array; a parameter no array names is no count.
  EXPECT_EQ(countedArray(parameters, *owned[5]).array, nullptr);
  EXPECT_EQ(countedArray(parameters, *owned[0]).array, nullptr);
}

}  // namespace
}  // namespace CCodeGenerator
