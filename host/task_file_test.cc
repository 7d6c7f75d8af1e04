#include "host/task_file.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/bstr.h"
#include "platform/variant.h"

namespace {

using OrvekHost::TaskFile;
using OrvekHost::TaskFileError;

// UTF-16 text shown as ASCII, other characters as \uXXXX.
std::string showText(const char16_t* text, size_t length) {
  std::string shown;
  for (size_t i = 0; i < length; ++i) {
    if (text[i] >= 0x20 && text[i] < 0x7F) {
      shown += static_cast<char>(text[i]);
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(text[i]));
      shown += escape;
    }
  }
  return shown;
}

std::string showText(const char16_t* text) {
  return text == nullptr ? "(null)" : showText(text, std::char_traits<char16_t>::length(text));
}

template <typename Number>
std::string shortest(Number number) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, number);
  return std::string(text, result.ptr);
}

std::string describe(const VARIANT& value);

std::string typeName(VARTYPE type) {
  switch (type) {
    case VT_EMPTY:
      return "EMPTY";
    case VT_NULL:
      return "NULL";
    case VT_I1:
      return "I1";
    case VT_I2:
      return "I2";
    case VT_I4:
      return "I4";
    case VT_I8:
      return "I8";
    case VT_UI1:
      return "UI1";
    case VT_UI2:
      return "UI2";
    case VT_UI4:
      return "UI4";
    case VT_UI8:
      return "UI8";
    case VT_INT:
      return "INT";
    case VT_UINT:
      return "UINT";
    case VT_R4:
      return "R4";
    case VT_R8:
      return "R8";
    case VT_CY:
      return "CY";
    case VT_DECIMAL:
      return "DECIMAL";
    case VT_DATE:
      return "DATE";
    case VT_BSTR:
      return "BSTR";
    case VT_BOOL:
      return "BOOL";
    case VT_ERROR:
      return "ERROR";
    case VT_VARIANT:
      return "VARIANT";
    default:
      return "type " + std::to_string(type);
  }
}

std::string describeScalar(const VARIANT& value) {
  const std::string name = typeName(value.vt);
  switch (value.vt) {
    case VT_EMPTY:
    case VT_NULL:
      return name;
    case VT_I1:
      return name + " " + std::to_string(value.cVal);
    case VT_I2:
      return name + " " + std::to_string(value.iVal);
    case VT_I4:
      return name + " " + std::to_string(value.lVal);
    case VT_INT:
      return name + " " + std::to_string(value.intVal);
    case VT_I8:
      return name + " " + std::to_string(value.llVal);
    case VT_UI1:
      return name + " " + std::to_string(value.bVal);
    case VT_UI2:
      return name + " " + std::to_string(value.uiVal);
    case VT_UI4:
      return name + " " + std::to_string(value.ulVal);
    case VT_UINT:
      return name + " " + std::to_string(value.uintVal);
    case VT_UI8:
      return name + " " + std::to_string(value.ullVal);
    case VT_ERROR:
      return name + " " + std::to_string(value.scode);
    case VT_BOOL:
      return name + " " + std::to_string(value.boolVal);
    case VT_R4:
      return name + " " + shortest(value.fltVal);
    case VT_R8:
      return name + " " + shortest(value.dblVal);
    case VT_DATE:
      return name + " " + shortest(value.date);
    case VT_CY:
      return name + " " + std::to_string(value.cyVal.int64);
    case VT_BSTR:
      return name + " \"" + showText(value.bstrVal, SysStringLen(value.bstrVal)) + "\"";
    case VT_DECIMAL:
      return name + " " + (value.decVal.sign == DECIMAL_NEG ? "-" : "") +
             std::to_string(value.decVal.Hi32) + ":" + std::to_string(value.decVal.Mid32) + ":" +
             std::to_string(value.decVal.Lo32) + " scale " + std::to_string(value.decVal.scale);
    default:
      return name;
  }
}

// One element read back through the array functions.
std::string describeElement(const SAFEARRAY* array, VARTYPE type, const std::vector<int32_t>& at) {
  VARIANT element;
  VariantInit(&element);
  void* into = &element.llVal;
  if (type == VT_VARIANT) {
    into = &element;
  } else if (type == VT_DECIMAL) {
    into = &element.decVal;
  }
  if (FAILED(SafeArrayGetElement(array, at.data(), into)))
    return "(unreadable)";
  if (type != VT_VARIANT)
    element.vt = type;
  std::string text = describe(element);
  if (type == VT_VARIANT)
    text = "(" + text + ")";
  else
    text = text.substr(typeName(type).size() + 1);  // the array names the type once
  VariantClear(&element);
  return text;
}

// "I4 array [0..1][0..2]: 1, 2, 3, 4, 5, 6": the bounds of each dimension,
// then the elements with the first index varying slowest.
std::string describeArray(const VARIANT& value) {
  const SAFEARRAY* array = value.parray;
  VARTYPE stored = VT_EMPTY;
  SafeArrayGetVartype(array, &stored);
  const VARTYPE type = value.vt & VT_TYPEMASK;
  std::string text = typeName(type) + " array";
  if (stored != type)
    text += " holding " + typeName(stored);
  text += " ";
  const uint32_t dimensions = SafeArrayGetDim(array);
  std::vector<int32_t> lower(dimensions);
  std::vector<int32_t> upper(dimensions);
  for (uint32_t d = 0; d < dimensions; ++d) {
    SafeArrayGetLBound(array, d + 1, &lower[d]);
    SafeArrayGetUBound(array, d + 1, &upper[d]);
    text += "[" + std::to_string(lower[d]) + ".." + std::to_string(upper[d]) + "]";
  }
  text += ":";
  bool empty = dimensions == 0;
  for (uint32_t d = 0; d < dimensions; ++d) {
    empty = empty || upper[d] < lower[d];
  }
  if (empty)
    return text;
  std::vector<int32_t> at = lower;
  std::string separator = " ";
  while (true) {
    text += separator + describeElement(array, type, at);
    separator = ", ";
    int d = static_cast<int>(dimensions) - 1;
    while (d >= 0 && at[d] == upper[d]) {
      at[d] = lower[d];
      --d;
    }
    if (d < 0)
      return text;
    ++at[d];
  }
}

std::string describe(const VARIANT& value) {
  if ((value.vt & VT_ARRAY) != 0)
    return describeArray(value);
  return describeScalar(value);
}

// A count of zero or less gives an empty string. The nesting case uses this to spell a place of 64
// "[0]" parts.
std::string repeated(const std::string& text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) {
    result += text;
  }
  return result;
}

std::unique_ptr<TaskFile> taskWithValue(const std::string& valueJson) {
  return TaskFile::fromText(
      "{\"steps\": [{\"template\": \"t.c\", \"function\": \"F\", \"values\": {\"v\": " + valueJson +
          "}}]}",
      "task.json");
}

// The message is copied into the result because what() points into an exception that ends with the
// catch block. Messages start with the path given here, "task.json", so "(no error)" cannot be
// mistaken for one. An exception of another type is not caught and fails the calling test.
std::string errorOf(const std::string& text) {
  try {
    TaskFile::fromText(text, "task.json");
  } catch (const TaskFileError& error) {
    return error.what();
  }
  return "(no error)";
}

std::string valueError(const std::string& valueJson) {
  return errorOf("{\"steps\": [{\"template\": \"t.c\", \"function\": \"F\", \"values\": {\"v\": " +
                 valueJson + "}}]}");
}

TEST(TaskFileTest, ValuesBecomeVariants) {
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
      {"\"a\\u0000b\"", "BSTR \"a\\u0000b\""},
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
      const CodeGenRequest& request = *task->request();
      ASSERT_EQ(request.stepCount, 1u);
      ASSERT_EQ(request.steps[0].valueCount, 1u);
      EXPECT_EQ(describe(*request.steps[0].values[0].value), testCase.expected);
    } catch (const TaskFileError& error) {
      ADD_FAILURE() << error.what();
    }
  }
}

// Uses both forms of "values", an object in step 0 and an array of entries in step 1, and expects
// the same kind of value records from both. The path has two folders so that the joining of
// relative paths can be seen.
TEST(TaskFileTest, TheRequestFollowsTheFile) {
  const std::unique_ptr<TaskFile> task = TaskFile::fromText(R"({
    "taskName": "Demo", "functionName": "Run", "preamble": "// p\n", "output": "../../out/demo.c",
    "steps": [
      {"template": "./lib/../acquire.c", "function": "Open", "values": {"zeta": 1, "alpha": 2}},
      {"template": "/abs/other.c", "function": "Read",
       "values": [{"parameter": "zeta", "value": 3}, {"parameter": "alpha", "value": 4}],
       "links": [{"parameter": "device", "fromStep": 0, "from": "handle"}]}
    ],
    "inputs": [{"name": "rate", "step": 1, "parameter": "rate"}],
    "outputs": [{"name": "n", "step": 1, "parameter": "count"},
                {"name": "m", "step": 4294967295, "parameter": "x"}]
  })",
                                                            "work/tasks/demo.json");
  const CodeGenRequest& request = *task->request();
  // The counts are asserted, not just expected, before the records are indexed: a wrong count ends
  // the test here instead of letting it read past the array.
  ASSERT_EQ(request.stepCount, 2u);
  const CodeGenRequestStep& open = request.steps[0];
  // The template is joined to the folder of the task file and then normalised: "work/tasks" with
  // "./lib/../acquire.c" loses the "." and the "lib/.." pair. The absolute path of step 1 is left
  // as it is.
  EXPECT_EQ(showText(open.templatePath), "work/tasks/acquire.c");
  EXPECT_EQ(showText(open.templateFunction), "Open");
  ASSERT_EQ(open.valueCount, 2u);
  // "zeta" stands before "alpha" in the file and must stay first. A reader that went through a
  // sorted map would swap them, and the positions that TaskPlaces relies on would no longer match.
  EXPECT_EQ(showText(open.values[0].parameterName), "zeta");
  EXPECT_EQ(describe(*open.values[0].value), "I4 1");
  EXPECT_EQ(showText(open.values[1].parameterName), "alpha");
  EXPECT_EQ(describe(*open.values[1].value), "I4 2");
  EXPECT_EQ(open.linkCount, 0u);
  // A step without links has a null pointer as well as a zero count, so the count has to be looked
  // at before the pointer is used.
  EXPECT_EQ(open.links, nullptr);

  const CodeGenRequestStep& read = request.steps[1];
  EXPECT_EQ(showText(read.templatePath), "/abs/other.c");
  ASSERT_EQ(read.valueCount, 2u);
  EXPECT_EQ(showText(read.values[0].parameterName), "zeta");
  EXPECT_EQ(describe(*read.values[0].value), "I4 3");
  EXPECT_EQ(showText(read.values[1].parameterName), "alpha");
  EXPECT_EQ(describe(*read.values[1].value), "I4 4");
  ASSERT_EQ(read.linkCount, 1u);
  EXPECT_EQ(showText(read.links[0].parameterName), "device");
  EXPECT_EQ(read.links[0].sourceStep, 0u);
  EXPECT_EQ(showText(read.links[0].sourceName), "handle");

  ASSERT_EQ(request.inputCount, 1u);
  EXPECT_EQ(showText(request.inputs[0].functionParameterName), "rate");
  EXPECT_EQ(showText(request.inputs[0].parameterName), "rate");
  EXPECT_EQ(request.inputs[0].step, 1u);
  ASSERT_EQ(request.outputCount, 2u);
  EXPECT_EQ(showText(request.outputs[0].functionParameterName), "n");
  EXPECT_EQ(showText(request.outputs[0].parameterName), "count");
  // 4294967295 is the largest index that fits 32 bits. It is kept although the task has only two
  // steps, because the reader checks the range of the number and not whether such a step exists.
  EXPECT_EQ(request.outputs[1].step, 4294967295u);  // the engine judges the index

  // The optionals are dereferenced below, so an absent one must end the test here.
  ASSERT_TRUE(task->taskName() && task->functionName() && task->preamble() && task->outputPath());
  EXPECT_EQ(showText(task->taskName()->c_str()), "Demo");
  EXPECT_EQ(showText(task->functionName()->c_str()), "Run");
  EXPECT_EQ(showText(task->preamble()->c_str()), "// p\\u000a");
  // Each ".." removes one folder: "work/tasks" with "../../out/demo.c" leaves "out/demo.c".
  EXPECT_EQ(showText(task->outputPath()->c_str()), "out/demo.c");
}

// Separates a member left out from one that is given, and covers the shortest folders a path can
// have: none at all, and the root.
TEST(TaskFileTest, AbsentFieldsStayAbsent) {
  struct Case {
    std::string text;
    std::string fileName;
    std::string expectedTemplate;
  };
  // With no folder the template stays "t.c", without a "./" in front. With the root as folder it
  // becomes "/t.c", with one slash and not two.
  const Case cases[] = {
      {R"({"steps": [{"template": "t.c", "function": "F"}]})", "task.json", "t.c"},
      {R"({"output": "", "steps": [{"template": "t.c", "function": "F"}]})", "/task.json", "/t.c"},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.text);
    const std::unique_ptr<TaskFile> task = TaskFile::fromText(testCase.text, testCase.fileName);
    EXPECT_FALSE(task->taskName());
    EXPECT_FALSE(task->functionName());
    EXPECT_FALSE(task->preamble());
    // The second case gives "output" as an empty string, which counts as absent; joined to the
    // folder it would have named the folder itself.
    EXPECT_FALSE(task->outputPath());
    const CodeGenRequest& request = *task->request();
    ASSERT_EQ(request.stepCount, 1u);
    EXPECT_EQ(showText(request.steps[0].templatePath), testCase.expectedTemplate);
    EXPECT_EQ(request.steps[0].valueCount, 0u);
    EXPECT_EQ(request.steps[0].values, nullptr);
    EXPECT_EQ(request.inputCount, 0u);
    EXPECT_EQ(request.outputCount, 0u);
  }
}

// The position in a message tells the kind of problem: "task.json:3:1:" has a line and column and
// means text that is not JSON, while "task.json: steps[0]" has a JSON path and means JSON that is
// not a task.
TEST(TaskFileTest, FilesThatAreNotTasksAreRejectedWithThePlace) {
  struct Case {
    std::string text;
    std::string expected;
  };
  // Left without its closing brace, so that a case can append the member under test and close the
  // object itself.
  const std::string step = R"({"template": "t.c", "function": "F")";
  // Columns count from 1 and point at the last character taken, not at the start of a token: 1e400
  // fills columns 12 to 16 and is reported at 16. In the nesting case the outermost array is level
  // 1 with an empty path, so the first array that is too deep, level 65, has 64 "[0]" parts. That
  // check also comes before the one for a task object, which the text would fail as well.
  const Case cases[] = {
      // Not JSON: the line and column.
      {"",
       "task.json:1:1: syntax error while parsing value - unexpected end of input; expected "
       "'[', '{', or a literal"},
      {"{\"steps\": [\n  1,\n}",
       "task.json:3:1: syntax error while parsing value - unexpected '}'; expected '[', '{', or "
       "a literal"},
      {"{\"steps\": []} x",
       "task.json:1:15: syntax error while parsing value - invalid literal; last read: "
       "'\"steps\": []} x'; "
       "expected end of input"},
      {"{\"steps\": [1e400]}", "task.json:1:16: number overflow parsing '1e400'"},
      {"{\"taskName\": \"\xff\"}",
       "task.json:1:15: syntax error while parsing value - invalid string: ill-formed UTF-8 byte; "
       "last read: '\"\xff'"},
      {std::string(100, '[') + std::string(100, ']'),
       "task.json: " + repeated("[0]", 64) + ": nested more than 64 levels deep"},
      // The task's own members.
      {"[]", "task.json: expected a task object, found an array"},
      {"{}", "task.json: missing \"steps\""},
      {"{\"steps\": [], \"steps\": []}", "task.json: steps: given twice"},
      {"{\"steps\": {}}", "task.json: steps: expected an array, found an object"},
      {"{\"taskName\": 1, \"steps\": []}",
       "task.json: taskName: expected a string, found an integer"},
      {"{\"output\": null, \"steps\": []}", "task.json: output: expected a string, found null"},
      {"{\"step\": []}",
       "task.json: step: unknown member; expected one of taskName, functionName, preamble, "
       "output, steps, inputs, outputs"},
      // Steps.
      {"{\"steps\": [3]}", "task.json: steps[0]: expected an object, found an integer"},
      {"{\"steps\": [{\"function\": \"F\"}]}", "task.json: steps[0]: missing \"template\""},
      {"{\"steps\": [{\"template\": \"t.c\"}]}", "task.json: steps[0]: missing \"function\""},
      {"{\"steps\": [{\"template\": true, \"function\": \"F\"}]}",
       "task.json: steps[0].template: expected a string, found a boolean"},
      {"{\"steps\": [" + step + ", \"value\": {}}]}",
       "task.json: steps[0].value: unknown member; expected one of template, function, values, "
       "links"},
      {"{\"steps\": [" + step + ", \"values\": 3}]}",
       "task.json: steps[0].values: expected an object of parameter values or an array of "
       "{\"parameter\", \"value\"} entries, found an integer"},
      {"{\"steps\": [" + step + ", \"values\": [{\"parameter\": \"a\"}]}]}",
       "task.json: steps[0].values[0]: missing \"value\""},
      {"{\"steps\": [" + step + ", \"values\": [{\"parameter\": 1, \"value\": 1}]}]}",
       "task.json: steps[0].values[0].parameter: expected a string, found an integer"},
      {"{\"steps\": [" + step + ", \"values\": {\"a\": 1, \"a\": 2}}]}",
       "task.json: steps[0].values.a: given twice"},
      {"{\"steps\": [" + step + ", \"links\": [{\"parameter\": \"a\", \"from\": \"b\"}]}]}",
       "task.json: steps[0].links[0]: missing \"fromStep\""},
      {"{\"steps\": [" + step +
           ", \"links\": [{\"parameter\": \"a\", \"fromStep\": -1, \"from\": \"b\"}]}]}",
       "task.json: steps[0].links[0].fromStep: expected a step index (an integer from 0 to "
       "4294967295), found -1"},
      {"{\"steps\": [" + step +
           ", \"links\": [{\"parameter\": \"a\", \"fromStep\": 4294967296, \"from\": \"b\"}]}]}",
       "task.json: steps[0].links[0].fromStep: expected a step index (an integer from 0 to "
       "4294967295), found 4294967296"},
      {"{\"steps\": [], \"inputs\": [{\"step\": 0, \"parameter\": \"p\"}]}",
       "task.json: inputs[0]: missing \"name\""},
      {"{\"steps\": [], \"outputs\": [{\"name\": \"n\", \"step\": 0.5, \"parameter\": \"p\"}]}",
       "task.json: outputs[0].step: expected a step index (an integer from 0 to 4294967295), "
       "found a number"},
      {"{\"steps\": [], \"outputs\": {}}",
       "task.json: outputs: expected an array, found an object"},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.text);
    EXPECT_EQ(errorOf(testCase.text), testCase.expected);
  }
}

TEST(TaskFileTest, ValuesThatCannotBeVariantsAreRejectedWithThePlace) {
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

// Without the quotes a key such as "a.b" would read as a member b inside a. At the top of the file
// nothing precedes the bracket, so the place starts with it.
TEST(TaskFileTest, KeysThatAreNotNamesAreQuotedInPlaces) {
  // The first element, [1], sets the shape to rows of one; the integer 2 at index 1 breaks it, and
  // that element is the one named.
  EXPECT_EQ(errorOf(R"({"steps": [{"template": "t.c", "function": "F", )"
                    R"("values": {"sample rate": [[1], 2]}}]})"),
            "task.json: steps[0].values[\"sample rate\"][1]: ragged array: an integer where the "
            "first element is a row of 1");
  EXPECT_EQ(errorOf(R"({"steps": [], "a.b": 1})"),
            "task.json: [\"a.b\"]: unknown member; expected one of taskName, functionName, "
            "preamble, output, steps, inputs, outputs");
}

// The ends of both messages are the system's own texts for the error, so the reader has to keep
// the error code of the call that failed until it builds the message.
TEST(TaskFileTest, AnUnreadableFileNamesItself) {
  const std::string missing = testing::TempDir() + "orvek_no_such_task.json";
  try {
    TaskFile::read(missing);
    // Records a failure when read returns normally; otherwise the test would pass without having
    // compared anything.
    ADD_FAILURE() << "no error";
  } catch (const TaskFileError& error) {
    EXPECT_EQ(std::string(error.what()),
              missing + ": cannot read the task file: No such file or directory");
  }
  try {
    // A directory exists and can be opened for reading on Linux, yet reading from it fails, so
    // this reaches a later failure than the missing file does.
    TaskFile::read(testing::TempDir());
    ADD_FAILURE() << "no error";
  } catch (const TaskFileError& error) {
    EXPECT_EQ(std::string(error.what()),
              testing::TempDir() + ": cannot read the task file: Is a directory");
  }
}

}  // namespace
