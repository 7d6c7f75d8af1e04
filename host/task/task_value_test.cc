#include "host/task/task_value.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "host/task/task_file.h"
#include "testsupport/variant_text.h"

namespace {

using orvek_testing::describe;
using OrvekHost::TaskFile;
using OrvekHost::TaskFileError;

// Each value is read as the only parameter value of a task's only step, so
// that it has the place "steps[0].values.v".
std::unique_ptr<TaskFile> taskWithValue(const std::string& valueJson) {
  return TaskFile::fromText(
      "{\"steps\": [{\"template\": \"t.c\", \"function\": \"F\", \"values\": {\"v\": " + valueJson +
          "}}]}",
      "task.json");
}

std::string valueError(const std::string& valueJson) {
  try {
    taskWithValue(valueJson);
  } catch (const TaskFileError& error) {
    return error.what();
  }
  return "(no error)";
}

TEST(TaskValueTest, ValuesBecomeVariants) {
  struct Case {
    std::string json;
    std::string expected;
  };
  const Case cases[] = {
      // Values without a type.
      {"3", "I4 3"},
      {"-2147483648", "I4 -2147483648"},
      {"2147483647", "I4 2147483647"},
      {"1.5", "R8 1.5"},
      {"2.0", "R8 2"},
      {"-1e-3", "R8 -0.001"},
      {"true", "BOOL -1"},
      {"false", "BOOL 0"},
      {"null", "EMPTY"},
      {"\"dev0/ai1\"", "BSTR \"dev0/ai1\""},
      {"\"\"", "BSTR \"\""},
      {"\"caf\\u00e9 \xe2\x82\xac \xf0\x9f\x98\x80\"",
       "BSTR \"caf\\u00e9 \\u20ac \\ud83d\\ude00\""},
      {"[]", "I4 array [0..-1]:"},
      {"[1, 2]", "I4 array [0..1]: 1, 2"},
      {"[1.5, 2]", "R8 array [0..1]: 1.5, 2"},
      {"[1.5, 3000000000]", "R8 array [0..1]: 1.5, 3e+09"},
      {"[\"a\", \"b\"]", "BSTR array [0..1]: \"a\", \"b\""},
      {"[true, false]", "BOOL array [0..1]: -1, 0"},
      {"[1, \"a\", null, true, {\"type\": \"I2\", \"value\": 7}]",
       "VARIANT array [0..4]: (I4 1), (BSTR \"a\"), (EMPTY), (BOOL -1), (I2 7)"},
      {"[[1, 2, 3], [4, 5, 6]]", "I4 array [0..1][0..2]: 1, 2, 3, 4, 5, 6"},
      {"[[1.5], [2]]", "R8 array [0..1][0..0]: 1.5, 2"},
      {"[[], []]", "I4 array [0..1][0..-1]:"},
      {"[[[1, 2], [3, 4]], [[5, 6], [7, 8]], [[9, 10], [11, 12]]]",
       "I4 array [0..2][0..1][0..1]: 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12"},
      {"[[1, \"x\"], [null, 2.5]]",
       "VARIANT array [0..1][0..1]: (I4 1), (BSTR \"x\"), (EMPTY), (R8 2.5)"},
      // Typed values.
      {"{\"type\": \"EMPTY\"}", "EMPTY"},
      {"{\"type\": \"NULL\", \"value\": null}", "NULL"},
      {"{\"type\": \"I1\", \"value\": -128}", "I1 -128"},
      {"{\"type\": \"I2\", \"value\": -7}", "I2 -7"},
      {"{\"type\": \"I4\", \"value\": 42}", "I4 42"},
      {"{\"type\": \"I8\", \"value\": -9223372036854775808}", "I8 -9223372036854775808"},
      {"{\"type\": \"UI1\", \"value\": 255}", "UI1 255"},
      {"{\"type\": \"UI2\", \"value\": 65535}", "UI2 65535"},
      {"{\"type\": \"UI4\", \"value\": 4294967295}", "UI4 4294967295"},
      {"{\"type\": \"UI8\", \"value\": 18446744073709551615}", "UI8 18446744073709551615"},
      {"{\"type\": \"INT\", \"value\": -5}", "INT -5"},
      {"{\"type\": \"UINT\", \"value\": 5}", "UINT 5"},
      {"{\"type\": \"R4\", \"value\": 0.25}", "R4 0.25"},
      {"{\"type\": \"R8\", \"value\": 3}", "R8 3"},
      {"{\"type\": \"R8\", \"value\": 100000000000000000000}", "R8 1e+20"},
      {"{\"type\": \"CY\", \"value\": 12.3456}", "CY 123456"},
      {"{\"type\": \"CY\", \"value\": -1}", "CY -10000"},
      {"{\"type\": \"CY\", \"value\": 0.10}", "CY 1000"},
      {"{\"type\": \"DECIMAL\", \"value\": 123.45}", "DECIMAL 0:0:12345 scale 2"},
      {"{\"type\": \"DECIMAL\", \"value\": -0.1}", "DECIMAL -0:0:1 scale 1"},
      {"{\"type\": \"DECIMAL\", \"value\": 1.5e3}", "DECIMAL 0:0:1500 scale 0"},
      {"{\"type\": \"DECIMAL\", \"value\": 18446744073709551616}", "DECIMAL 1:0:0 scale 0"},
      {"{\"type\": \"DECIMAL\", \"value\": 79228162514264337593543950335}",
       "DECIMAL 4294967295:4294967295:4294967295 scale 0"},
      {"{\"type\": \"DECIMAL\", \"value\": 0.0000000000000000000000000001}",
       "DECIMAL 0:0:1 scale 28"},
      {"{\"type\": \"DATE\", \"value\": \"2017-03-28T10:05:09\"}", "DATE 42822.42024305555"},
      {"{\"type\": \"DATE\", \"value\": \"1899-12-30T00:00:00\"}", "DATE 0"},
      {"{\"type\": \"DATE\", \"value\": \"1899-12-29T06:00:00\"}", "DATE -1.25"},
      {"{\"type\": \"DATE\", \"value\": \"2000-02-29T12:00:00\"}", "DATE 36585.5"},
      {"{\"type\": \"DATE\", \"value\": 43000.5}", "DATE 43000.5"},
      {"{\"type\": \"DATE\", \"value\": -657434}", "DATE -657434"},
      {"{\"type\": \"DATE\", \"value\": 2958465.5}", "DATE 2958465.5"},
      {"{\"type\": \"BSTR\", \"value\": \"x\"}", "BSTR \"x\""},
      {"{\"type\": \"BOOL\", \"value\": true}", "BOOL -1"},
      {"{\"type\": \"ERROR\", \"value\": 2147614724}", "ERROR -2147352572"},
      {"{\"type\": \"ERROR\", \"value\": -1}", "ERROR -1"},
      // Typed arrays, with and without lower bounds.
      {"{\"type\": \"I2\", \"value\": [1, 2], \"lowerBounds\": [5]}", "I2 array [5..6]: 1, 2"},
      {"{\"type\": \"R4\", \"value\": [[1, 2], [3, 4], [5, 6]], \"lowerBounds\": [1, -1]}",
       "R4 array [1..3][-1..0]: 1, 2, 3, 4, 5, 6"},
      {"{\"type\": \"UI1\", \"value\": [0, 255]}", "UI1 array [0..1]: 0, 255"},
      {"{\"type\": \"BSTR\", \"value\": []}", "BSTR array [0..-1]:"},
      {"{\"type\": \"R8\", \"value\": [1, 2]}", "R8 array [0..1]: 1, 2"},
      {"{\"type\": \"DECIMAL\", \"value\": [0.5]}", "DECIMAL array [0..0]: 0:0:5 scale 1"},
      {"{\"type\": \"DATE\", \"value\": [\"2000-01-01T00:00:00\", 1.5]}",
       "DATE array [0..1]: 36526, 1.5"},
      {"{\"type\": \"VARIANT\", \"value\": [1, {\"type\": \"UI2\", \"value\": 3}]}",
       "VARIANT array [0..1]: (I4 1), (UI2 3)"},
      {"{\"type\": \"VARIANT\", \"value\": [[1], [\"a\"]], \"lowerBounds\": [0, 1]}",
       "VARIANT array [0..1][1..1]: (I4 1), (BSTR \"a\")"},
      {"[{\"type\": \"I2\", \"value\": [1, 2]}]", "VARIANT array [0..0]: (I2 array [0..1]: 1, 2)"},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.json);
    try {
      const std::unique_ptr<TaskFile> task = taskWithValue(testCase.json);
      const CCodeGenerator::Task& t = task->task();
      ASSERT_EQ(t.steps.size(), 1u);
      ASSERT_EQ(t.steps[0].valueCount, 1u);
      EXPECT_EQ(describe(*t.values[0].value), testCase.expected);
    } catch (const TaskFileError& error) {
      ADD_FAILURE() << error.what();
    }
  }
}

TEST(TaskValueTest, RealNumbersAreTheNearestDouble) {
  // Numbers of every length and point position, short ones among them,
  // whose nearest double is found without the general conversion, and the
  // integers next to the range of I4, which are real numbers only as arrays.
  std::mt19937_64 random(20240517);
  std::vector<std::string> texts = {"0.0",
                                    "-0.0",
                                    "0.1",
                                    "0.3",
                                    "2.5e-1",
                                    "1e22",
                                    "1E-400",
                                    "9007199254740993.0",
                                    "123456789012345.6",
                                    "0.000000000000001",
                                    "999999999999999.9"};
  for (int i = 0; i < 3000; ++i) {
    const size_t digits = 1 + random() % 19;
    std::string text = random() % 2 == 0 ? "-" : "";
    const size_t point = random() % digits;
    for (size_t d = 0; d < digits; ++d) {
      if (d == point + 1 || (point == 0 && d == 1))
        text += '.';
      text += static_cast<char>(d == 0 && digits > 1 && point > 0 ? '1' + random() % 9
                                                                  : '0' + random() % 10);
    }
    if (text.find('.') == std::string::npos)
      text += ".5";
    texts.push_back(text);
  }
  std::string values;
  for (size_t i = 0; i < texts.size(); ++i) {
    values += (i == 0 ? "\"v" : ", \"v") + std::to_string(i) + "\": " + texts[i];
  }
  const std::unique_ptr<TaskFile> task = TaskFile::fromText(
      "{\"steps\": [{\"template\": \"t.c\", \"function\": \"F\", \"values\": {" + values + "}}]}",
      "task.json");
  const CCodeGenerator::Task& t = task->task();
  ASSERT_EQ(t.steps[0].valueCount, texts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(texts[i]);
    double nearest = 0;
    std::from_chars(texts[i].data(), texts[i].data() + texts[i].size(), nearest);
    const VARIANT& value = *t.values[i].value;
    ASSERT_EQ(value.vt, VT_R8);
    EXPECT_EQ(std::bit_cast<uint64_t>(value.dblVal), std::bit_cast<uint64_t>(nearest));
  }
}

TEST(TaskValueTest, ValuesThatCannotBeVariantsAreRejectedWithThePlace) {
  const std::string at = "task.json: steps[0].values.v";
  struct Case {
    std::string json;
    std::string expected;
  };
  const Case cases[] = {
      {"3000000000", at + ": 3000000000 does not fit in a 32-bit integer; give a typed value such "
                          "as {\"type\": \"I8\", \"value\": 3000000000}"},
      {"-2147483649", at + ": -2147483649 does not fit in a 32-bit integer; give a typed value "
                           "such as {\"type\": \"I8\", \"value\": -2147483649}"},
      {"10000000000000000000", at + ": 10000000000000000000 does not fit in a 32-bit integer; "
                                    "give a typed value such as {\"type\": \"UI8\", \"value\": "
                                    "10000000000000000000}"},
      {"100000000000000000000", at + ": 100000000000000000000 does not fit in a 32-bit integer; "
                                     "give a typed value such as {\"type\": \"DECIMAL\", "
                                     "\"value\": 100000000000000000000}"},
      {"[1, 3000000000]", at + "[1]: 3000000000 does not fit in a 32-bit integer; give a typed "
                               "value such as {\"type\": \"I8\", \"value\": 3000000000}"},
      // Ragged arrays.
      {"[[1, 2], [3]]", at + "[1]: ragged array: this row has 1 element, the first row has 2"},
      {"[[1], [2, 3]]", at + "[1]: ragged array: this row has 2 elements, the first row has 1"},
      {"[1, [2]]", at + "[1]: ragged array: an array where the first element holds a single value"},
      {"[[1], 2]", at + "[1]: ragged array: an integer where the first element is a row of 1"},
      {"[[[1, 2]], [[3]]]",
       at + "[1][0]: ragged array: this row has 1 element, the first row has 2"},
      {"[[], [1]]", at + "[1]: ragged array: this row has 1 element, the first row has 0"},
      // Typed values.
      {"{\"value\": 1}", at + ": missing \"type\""},
      {"{\"type\": \"I3\", \"value\": 1}",
       at + ".type: unknown type \"I3\"; expected one of EMPTY, NULL, I1, I2, I4, I8, UI1, UI2, "
            "UI4, UI8, INT, UINT, R4, R8, CY, DECIMAL, DATE, BSTR, BOOL, ERROR, VARIANT"},
      {"{\"type\": \"i4\", \"value\": 1}",
       at + ".type: unknown type \"i4\"; expected one of EMPTY, NULL, I1, I2, I4, I8, UI1, UI2, "
            "UI4, UI8, INT, UINT, R4, R8, CY, DECIMAL, DATE, BSTR, BOOL, ERROR, VARIANT"},
      {"{\"type\": 4, \"value\": 1}", at + ".type: expected a string, found an integer"},
      {"{\"type\": \"I4\", \"valu\": 1}",
       at + ".valu: unknown member; expected one of type, value, lowerBounds"},
      {"{\"type\": \"I4\"}", at + ": missing \"value\""},
      {"{\"type\": \"I2\", \"value\": 40000}",
       at + ".value: 40000 is outside the range of I2 (-32768 to 32767)"},
      {"{\"type\": \"UI1\", \"value\": -1}",
       at + ".value: -1 is outside the range of UI1 (0 to 255)"},
      {"{\"type\": \"I8\", \"value\": 9223372036854775808}",
       at + ".value: 9223372036854775808 is outside the range of I8 (-9223372036854775808 to "
            "9223372036854775807)"},
      {"{\"type\": \"UI8\", \"value\": 18446744073709551616}",
       at + ".value: 18446744073709551616 is outside the range of UI8 (0 to 18446744073709551615)"},
      {"{\"type\": \"I4\", \"value\": 1.5}",
       at + ".value: expected an integer for I4, found a number"},
      {"{\"type\": \"I4\", \"value\": \"1\"}",
       at + ".value: expected an integer for I4, found a string"},
      {"{\"type\": \"R8\", \"value\": \"1\"}",
       at + ".value: expected a number for R8, found a string"},
      {"{\"type\": \"R4\", \"value\": 1e39}",
       at + ".value: 1e39 is outside the range of R4 (about 3.4e38 either side of zero)"},
      {"{\"type\": \"BOOL\", \"value\": 1}",
       at + ".value: expected true or false for BOOL, found an integer"},
      {"{\"type\": \"BSTR\", \"value\": 1}", at + ".value: expected a string, found an integer"},
      {"{\"type\": \"ERROR\", \"value\": 4294967296}",
       at + ".value: 4294967296 is outside the range of ERROR (-2147483648 to 4294967295)"},
      {"{\"type\": \"CY\", \"value\": 1.23456}",
       at + ".value: 1.23456 has more than 4 digits after the point, as CY keeps"},
      {"{\"type\": \"CY\", \"value\": 922337203685477.5808}",
       at + ".value: 922337203685477.5808 is outside the range of CY (-922337203685477.5808 to "
            "922337203685477.5807)"},
      {"{\"type\": \"DECIMAL\", \"value\": 79228162514264337593543950336}",
       at + ".value: 79228162514264337593543950336 is outside the range of DECIMAL (29 digits "
            "either side of zero)"},
      {"{\"type\": \"DECIMAL\", \"value\": 1e-29}",
       at + ".value: 1e-29 has more than 28 digits after the point, as DECIMAL keeps"},
      {"{\"type\": \"DECIMAL\", \"value\": 1e30}",
       at + ".value: 1e30 is outside the range of DECIMAL (29 digits either side of zero)"},
      {"{\"type\": \"DECIMAL\", \"value\": -1e100}",
       at + ".value: -1e100 is outside the range of DECIMAL (29 digits either side of zero)"},
      {"{\"type\": \"CY\", \"value\": 1e100}",
       at + ".value: 1e100 is outside the range of CY (-922337203685477.5808 to "
            "922337203685477.5807)"},
      {"{\"type\": \"DATE\", \"value\": \"2017-3-28\"}",
       at + ".value: expected a date written YYYY-MM-DDThh:mm:ss"},
      {"{\"type\": \"DATE\", \"value\": \"2017-02-29T00:00:00\"}",
       at + ".value: the day does not exist in that month"},
      {"{\"type\": \"DATE\", \"value\": \"2017-13-01T00:00:00\"}",
       at + ".value: the month must be 01 to 12"},
      {"{\"type\": \"DATE\", \"value\": \"2017-01-01T24:00:00\"}",
       at + ".value: the time must be 00:00:00 to 23:59:59"},
      {"{\"type\": \"DATE\", \"value\": \"0099-01-01T00:00:00\"}",
       at + ".value: the year must be 100 or later"},
      {"{\"type\": \"DATE\", \"value\": 2958466}",
       at + ".value: the day number 2958466 is outside the years 100 to 9999 that a date may have "
            "(day numbers -657434 to 2958465.99999)"},
      {"{\"type\": \"DATE\", \"value\": -657435}",
       at + ".value: the day number -657435 is outside the years 100 to 9999 that a date may have "
            "(day numbers -657434 to 2958465.99999)"},
      {"{\"type\": \"DATE\", \"value\": 1e20}",
       at + ".value: the day number 1e20 is outside the years 100 to 9999 that a date may have "
            "(day numbers -657434 to 2958465.99999)"},
      {"{\"type\": \"DATE\", \"value\": true}",
       at + ".value: expected a date written YYYY-MM-DDThh:mm:ss or a day number, found a "
            "boolean"},
      {"{\"type\": \"EMPTY\", \"value\": 1}",
       at + ".value: a value of type EMPTY holds nothing; leave \"value\" out"},
      {"{\"type\": \"NULL\", \"value\": [1]}",
       at + ".value: a value of type NULL holds nothing; leave \"value\" out"},
      {"{\"type\": \"VARIANT\", \"value\": 1}",
       at + ".value: a value of type VARIANT must be an array, found an integer"},
      {"{\"type\": \"I4\", \"value\": 1, \"lowerBounds\": [1]}",
       at + ".lowerBounds: only an array value has lower bounds"},
      {"{\"type\": \"I4\", \"value\": [[1]], \"lowerBounds\": [1]}",
       at + ".lowerBounds: expected 2 lower bounds, one for each dimension, found 1"},
      {"{\"type\": \"I4\", \"value\": [1], \"lowerBounds\": 1}",
       at + ".lowerBounds: expected an array, found an integer"},
      {"{\"type\": \"I4\", \"value\": [1], \"lowerBounds\": [2147483648]}",
       at + ".lowerBounds[0]: expected a 32-bit integer, found 2147483648"},
      {"{\"type\": \"I4\", \"value\": [1, 2], \"lowerBounds\": [2147483647]}",
       at + ".lowerBounds[0]: the upper bound of this dimension would pass 2147483647"},
      {"{\"type\": \"I2\", \"value\": [1, 2.5]}",
       at + ".value[1]: expected an integer for I2, found a number"},
      {"{\"type\": \"I2\", \"value\": [[1], [2, 3]]}",
       at + ".value[1]: ragged array: this row has 2 elements, the first row has 1"},
      // Values already built are released when a later one fails.
      {"[\"kept\", [1]]", at + "[1]: ragged array: an array where the first element holds a "
                               "single value"},
      {"[\"kept\", {\"type\": \"BSTR\", \"value\": [\"a\", 2]}]",
       at + "[1].value[1]: expected a string, found an integer"},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.json);
    EXPECT_EQ(valueError(testCase.json), testCase.expected);
  }
}

}  // namespace
