#include "host/task/task_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "host/task/json_place.h"
#include "testsupport/variant_text.h"

namespace {

using CCodeGenerator::Task;
using CCodeGenerator::TaskStep;
using orvek_testing::describe;
using OrvekHost::TaskFile;
using OrvekHost::TaskFileError;

std::string repeated(const std::string& text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) {
    result += text;
  }
  return result;
}

std::string errorOf(const std::string& text) {
  try {
    TaskFile::fromText(text, "task.json");
  } catch (const TaskFileError& error) {
    return error.what();
  }
  return "(no error)";
}

TEST(TaskFileTest, TheTaskFollowsTheFile) {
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
  const Task& t = task->task();
  ASSERT_EQ(t.steps.size(), 2u);
  const TaskStep& open = t.steps[0];
  EXPECT_EQ(t.templatePathOf(open), "work/tasks/acquire.c");
  EXPECT_EQ(t.name(open.function), "Open");
  ASSERT_EQ(open.valueCount, 2u);
  EXPECT_EQ(t.name(t.valuesOf(open)[0].parameter), "zeta");
  EXPECT_EQ(describe(*t.valuesOf(open)[0].value), "I4 1");
  EXPECT_EQ(t.name(t.valuesOf(open)[1].parameter), "alpha");
  EXPECT_EQ(describe(*t.valuesOf(open)[1].value), "I4 2");
  EXPECT_EQ(open.linkCount, 0u);

  const TaskStep& read = t.steps[1];
  EXPECT_EQ(t.templatePathOf(read), "/abs/other.c");
  ASSERT_EQ(read.valueCount, 2u);
  EXPECT_EQ(t.name(t.valuesOf(read)[0].parameter), "zeta");
  EXPECT_EQ(describe(*t.valuesOf(read)[0].value), "I4 3");
  EXPECT_EQ(t.name(t.valuesOf(read)[1].parameter), "alpha");
  EXPECT_EQ(describe(*t.valuesOf(read)[1].value), "I4 4");
  ASSERT_EQ(read.linkCount, 1u);
  EXPECT_EQ(t.name(t.linksOf(read)[0].parameter), "device");
  EXPECT_EQ(t.linksOf(read)[0].fromStep, 0u);
  EXPECT_EQ(t.name(t.linksOf(read)[0].from), "handle");

  ASSERT_EQ(t.inputs.size(), 1u);
  EXPECT_EQ(t.name(t.inputs[0].name), "rate");
  EXPECT_EQ(t.name(t.inputs[0].parameter), "rate");
  EXPECT_EQ(t.inputs[0].step, 1u);
  ASSERT_EQ(t.outputs.size(), 2u);
  EXPECT_EQ(t.name(t.outputs[0].name), "n");
  EXPECT_EQ(t.name(t.outputs[0].parameter), "count");
  EXPECT_EQ(t.outputs[1].step, 4294967295u);  // the engine judges the index

  // Each distinct text once, shared by the records that name it.
  EXPECT_EQ(t.valuesOf(open)[0].parameter, t.valuesOf(read)[0].parameter);
  EXPECT_EQ(t.inputs[0].name, t.inputs[0].parameter);
  EXPECT_EQ(t.names.size(), 11u);  // Open zeta alpha Read device handle rate n count m x
  EXPECT_EQ(t.templatePaths.size(), 2u);

  ASSERT_TRUE(task->taskName() && task->functionName() && task->preamble() && task->outputPath());
  EXPECT_EQ(*task->taskName(), "Demo");
  EXPECT_EQ(*task->functionName(), "Run");
  EXPECT_EQ(*task->preamble(), "// p\n");
  EXPECT_EQ(*task->outputPath(), "out/demo.c");
}

TEST(TaskFileTest, EveryRecordHasItsPlace) {
  const std::unique_ptr<TaskFile> task = TaskFile::fromText(R"({
    "steps": [
      {"template": "a.c", "function": "Open", "values": {"zeta": 1, "sample rate": 2}},
      {"template": "a.c", "function": "Read",
       "values": [{"parameter": "zeta", "value": 3}],
       "links": [{"parameter": "device", "fromStep": 0, "from": "handle"}]}
    ],
    "inputs": [{"name": "rate", "step": 1, "parameter": "rate"}],
    "outputs": [{"name": "n", "step": 1, "parameter": "count"}]
  })",
                                                            "task.json");
  using LinkPart = OrvekHost::TaskPlaces::LinkPart;
  using EntryPart = OrvekHost::TaskPlaces::EntryPart;
  const OrvekHost::TaskPlaces& places = task->places();
  EXPECT_EQ(places.step(0), "steps[0]");
  EXPECT_EQ(places.stepTemplate(0), "steps[0].template");
  EXPECT_EQ(places.stepFunction(0), "steps[0].function");
  EXPECT_EQ(places.valueParameter(0, 0), "steps[0].values.zeta");
  EXPECT_EQ(places.value(0, 0), "steps[0].values.zeta");
  EXPECT_EQ(places.valueParameter(0, 1), "steps[0].values[\"sample rate\"]");
  EXPECT_EQ(places.value(0, 1), "steps[0].values[\"sample rate\"]");

  EXPECT_EQ(places.valueParameter(1, 0), "steps[1].values[0].parameter");
  EXPECT_EQ(places.value(1, 0), "steps[1].values[0].value");
  EXPECT_EQ(places.link(1, 0, LinkPart::link), "steps[1].links[0]");
  EXPECT_EQ(places.link(1, 0, LinkPart::parameter), "steps[1].links[0].parameter");
  EXPECT_EQ(places.link(1, 0, LinkPart::fromStep), "steps[1].links[0].fromStep");
  EXPECT_EQ(places.link(1, 0, LinkPart::from), "steps[1].links[0].from");
  const EntryPart parts[] = {EntryPart::entry, EntryPart::name, EntryPart::step,
                             EntryPart::parameter};
  const char* const suffixes[] = {"", ".name", ".step", ".parameter"};
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(places.input(0, parts[k]), std::string("inputs[0]") + suffixes[k]);
    EXPECT_EQ(places.output(0, parts[k]), std::string("outputs[0]") + suffixes[k]);
  }
}

TEST(TaskFileTest, NamesOfAnyLengthAreTakenWholeAndApart) {
  // Each step's function differs from the one before in a single byte, at
  // every position of names of every length up to beyond two words; half
  // the names are written with an escape at that position.
  std::string text = "{\"steps\": [";
  std::vector<std::string> expected;
  for (size_t length = 1; length <= 34; ++length) {
    for (size_t position = 0; position < length; ++position) {
      for (const bool escaped : {false, true}) {
        std::string name(length, 'a');
        name[position] = escaped ? '"' : 'b';
        std::string written = name;
        if (escaped)
          written.replace(position, 1, "\\\"");
        text += expected.empty() ? "" : ",";
        text += "{\"template\": \"t.c\", \"function\": \"" + written + "\", \"values\": {\"" +
                written + "\": 1}}";
        expected.push_back(name);
        expected.push_back(std::string(length, 'a'));
        text += ",{\"template\": \"t.c\", \"function\": \"" + std::string(length, 'a') +
                "\", \"values\": {\"" + std::string(length, 'a') + "\": 1}}";
      }
    }
  }
  text += "]}";
  const std::unique_ptr<TaskFile> task = TaskFile::fromText(text, "task.json");
  const Task& t = task->task();
  ASSERT_EQ(t.steps.size(), expected.size());
  for (size_t s = 0; s < expected.size(); ++s) {
    SCOPED_TRACE(expected[s]);
    EXPECT_EQ(t.name(t.steps[s].function), expected[s]);
    ASSERT_EQ(t.steps[s].valueCount, 1u);
    EXPECT_EQ(t.name(t.valuesOf(t.steps[s])[0].parameter), expected[s]);
    // The place of a value in the object form spells the name as it is.
    std::string place = "steps[" + std::to_string(s) + "].values";
    OrvekHost::appendMember(place, expected[s]);
    EXPECT_EQ(task->places().value(s, 0), place);
  }
}

TEST(TaskFileTest, AbsentFieldsStayAbsent) {
  struct Case {
    std::string text;
    std::string fileName;
    std::string expectedTemplate;
  };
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
    EXPECT_FALSE(task->outputPath());
    const Task& t = task->task();
    ASSERT_EQ(t.steps.size(), 1u);
    EXPECT_EQ(t.templatePathOf(t.steps[0]), testCase.expectedTemplate);
    EXPECT_EQ(t.steps[0].valueCount, 0u);
    EXPECT_EQ(t.steps[0].linkCount, 0u);
    EXPECT_TRUE(t.inputs.empty());
    EXPECT_TRUE(t.outputs.empty());
  }
}

TEST(TaskFileTest, FilesThatAreNotTasksAreRejectedWithThePlace) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const std::string step = R"({"template": "t.c", "function": "F")";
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

TEST(TaskFileTest, KeysThatAreNotNamesAreQuotedInPlaces) {
  EXPECT_EQ(errorOf(R"({"steps": [{"template": "t.c", "function": "F", )"
                    R"("values": {"sample rate": [[1], 2]}}]})"),
            "task.json: steps[0].values[\"sample rate\"][1]: ragged array: an integer where the "
            "first element is a row of 1");
  EXPECT_EQ(errorOf(R"({"steps": [], "a.b": 1})"),
            "task.json: [\"a.b\"]: unknown member; expected one of taskName, functionName, "
            "preamble, output, steps, inputs, outputs");
}

TEST(TaskFileTest, AnUnreadableOrEmptyFileNamesItself) {
  const std::string missing = testing::TempDir() + "orvek_no_such_task.json";
  try {
    TaskFile::read(missing);
    ADD_FAILURE() << "no error";
  } catch (const TaskFileError& error) {
    EXPECT_EQ(std::string(error.what()),
              missing + ": cannot read the task file: No such file or directory");
  }
  try {
    TaskFile::read(testing::TempDir());
    ADD_FAILURE() << "no error";
  } catch (const TaskFileError& error) {
    EXPECT_EQ(std::string(error.what()),
              testing::TempDir() + ": cannot read the task file: Is a directory");
  }
  // An empty file is read (as no text at all) and then refused as JSON.
  const std::string empty = testing::TempDir() + "orvek_empty_task.json";
  std::ofstream{empty};
  try {
    TaskFile::read(empty);
    ADD_FAILURE() << "no error";
  } catch (const TaskFileError& error) {
    EXPECT_EQ(std::string(error.what()),
              empty +
                  ":1:1: syntax error while parsing value - unexpected end of input; "
                  "expected '[', '{', or a literal");
  }
  std::remove(empty.c_str());
}

TEST(TaskFileTest, TheFirstProblemInTheOrderOfTheChecksIsReported) {
  // The file is read once, in its own order; the problem reported is the one
  // that the format's checks meet first, wherever it stands in the file.
  struct Case {
    std::string text;
    std::string expected;
  };
  const std::string step = R"({"template": "t.c", "function": "F")";
  const Case cases[] = {
      {R"({"steps": [{"template": 1, "function": "F"}], "taskName": 2})",
       "task.json: taskName: expected a string, found an integer"},
      {R"({"output": 1, "functionName": 2, "steps": []})",
       "task.json: functionName: expected a string, found an integer"},
      {R"({"taskName": 1, "steps": [], "bogus": 1})",
       "task.json: bogus: unknown member; expected one of taskName, functionName, preamble, "
       "output, steps, inputs, outputs"},
      {R"({"outputs": 3, "inputs": 4, "steps": {}})",
       "task.json: steps: expected an array, found an object"},
      {R"({"inputs": [{"step": -1}], "steps": [3]})",
       "task.json: steps[0]: expected an object, found an integer"},
      {R"({"outputs": [1], "inputs": [{"step": "x"}], "steps": []})",
       "task.json: inputs[0]: missing \"name\""},
      {R"({"steps": [{"values": {"v": 3000000000}, "function": 1, "template": "t.c"}]})",
       "task.json: steps[0].function: expected a string, found an integer"},
      {R"({"steps": [{"function": 3}]})", "task.json: steps[0]: missing \"template\""},
      {R"({"steps": [{"links": [7], "values": 3, "template": "t.c", "function": "F"}]})",
       "task.json: steps[0].values: expected an object of parameter values or an array of "
       "{\"parameter\", \"value\"} entries, found an integer"},
      {"{\"steps\": [" + step + ", \"links\": 3}, {\"x\": 1}]}",
       "task.json: steps[0].links: expected an array, found an integer"},
      {"{\"steps\": [" + step + ", \"values\": [{\"value\": 3000000000, \"parameter\": 1}]}]}",
       "task.json: steps[0].values[0].parameter: expected a string, found an integer"},
      {"{\"steps\": [" + step + ", \"values\": {\"a\": [[1], 2], \"b\": 3000000000}}]}",
       "task.json: steps[0].values.a[1]: ragged array: an integer where the first element is a "
       "row of 1"},
      {"{\"steps\": [" + step +
           ", \"links\": [{\"from\": 1, \"fromStep\": -1, \"parameter\": \"a\"}]}]}",
       "task.json: steps[0].links[0].fromStep: expected a step index (an integer from 0 to "
       "4294967295), found -1"},
      {"{\"steps\": [" + step +
           ", \"links\": [{\"parameter\": \"a\", \"fromStep\": -0, \"from\": \"b\"}]}]}",
       "task.json: steps[0].links[0].fromStep: expected a step index (an integer from 0 to "
       "4294967295), found 0"},
      // Text that is not JSON, a member given twice and nesting too deep come
      // before every problem of the format, even after it in the file.
      {R"({"taskName": 1, "steps": [], "steps": []})", "task.json: steps: given twice"},
      {"{\"taskName\": 1, \"steps\": []\n} x",
       "task.json:2:3: syntax error while parsing value - invalid literal; last read: "
       "'\"steps\": []<U+000A>} x'; expected end of input"},
      {R"({"bogus": [1, tru], "steps": []})",
       "task.json:1:18: syntax error while parsing value - invalid literal; last read: '1, tru]'"},
      {R"({"bogus": {"a": 1, "a": 2}, "steps": []})", "task.json: bogus.a: given twice"},
      {R"({"st\u0065ps": [], "steps": []})", "task.json: steps: given twice"},
      {R"({"steps": [], "x": {"v": [1, {"type": "I2", "value": 01}]}})",
       "task.json:1:55: syntax error while parsing object - unexpected number literal; expected "
       "'}'"},
      {"[1, tru]",
       "task.json:1:8: syntax error while parsing value - invalid literal; last read: '1, tru]'"},
      {"\"x\"", "task.json: expected a task object, found a string"},
      {"{\"steps\": []} {}",
       "task.json:1:15: syntax error while parsing value - unexpected '{'; expected end of "
       "input"},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.text);
    EXPECT_EQ(errorOf(testCase.text), testCase.expected);
  }
}

TEST(TaskFileTest, TheTextIsTakenAsJsonTakesIt) {
  // Whatever the JSON grammar refuses is refused, and what it allows is read,
  // at any place of a task; the grammar's own parser is the judge.
  const std::string fragments[] = {
      "[1,]",
      "{\"a\":1,}",
      "{,}",
      "[,1]",
      "{\"a\" 1}",
      "{\"a\":}",
      "[1 2]",
      "[]]",
      "[[]",
      "[tru]",
      "[nul]",
      "[nulll]",
      "[truex]",
      "[1x]",
      "[01]",
      "[-]",
      "[1.]",
      "[.5]",
      "[1e]",
      "[1e+]",
      "[+1]",
      "[0x1]",
      "[-01]",
      "[1E5]",
      "[1e-400]",
      "[1e400]",
      "[-0.0e0]",
      "[\"\\x\"]",
      "[\"\\u12\"]",
      "[\"\\uD800\"]",
      "[\"\\uDC00\"]",
      "[\"\\uD800\\u0041\"]",
      "[\"\\uD83D\\uDE00\"]",
      "[\"\\u0000\"]",
      "[\"\x01\"]",
      "[\"\t\"]",
      "[\"\xff\"]",
      "[\"\xc0\x80\"]",
      "[\"\xed\xa0\x80\"]",
      "[\"\xf4\x90\x80\x80\"]",
      "[\"\x7f\"]",
      "[\"a\":1]",
      "{\"a\":\"b\":1}",
      "{\"a\"::1}",
      "[1:2]",
      "{\"a\",1}",
      "[\"a\" \"b\"]",
      "[true false]",
      "{\"a\":{\"b\":[1,{\"c\":2,}]}}",
      "[\"a\": 1}]",
      "[1, \"a\": 1}]",
      "[[[[]]]]",
      "{\"\":{\"\":{}}}",
  };
  for (const std::string& fragment : fragments) {
    for (const std::string& text :
         {"{\"steps\": [], \"other\": " + fragment + "}",
          "{\"steps\": [{\"template\": \"t.c\", \"function\": \"F\", \"values\": {\"v\": " +
              fragment + "}}]}"}) {
      SCOPED_TRACE(text);
      const std::string error = errorOf(text);
      if (nlohmann::json::accept(text)) {
        // Valid JSON: only the format may object.
        EXPECT_NE(error.rfind("task.json:1:", 0), 0u) << error;
      } else {
        EXPECT_EQ(error.rfind("task.json:1:", 0), 0u) << error;
      }
    }
  }
  // A byte order mark may start the text.
  EXPECT_EQ(errorOf("\xEF\xBB\xBF{\"steps\": []}"), "(no error)");
}

// The reader tokenises as it walks; every byte of a task changed, dropped or
// doubled leaves a text that it refuses exactly when the grammar's own parser
// does, whatever the byte stood in: a key, an escape, a character beyond
// ASCII, a number, a literal, white space.
TEST(TaskFileTest, EveryChangedByteIsJudgedAsTheGrammarJudgesIt) {
  const std::string task =
      "{\"taskName\": \"T\\u00e9\\n\\\"\\/\", \"preamble\": "
      "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\",\r\n"
      " \"steps\": [{\"template\": \"t.c\", \"function\": \"F\", \"values\": {\"a\": -0.5e+3,\t"
      "\"b\": [10, 2E-2, true, false, null], \"c\": {\"type\": \"I2\", \"value\": 7}},\n"
      "  \"links\": [{\"parameter\": \"p\", \"fromStep\": 0, \"from\": \"q\\ud83d\\ude00\"}]}],"
      " \"x\": {\"\": [[], {}]}}";
  ASSERT_TRUE(nlohmann::json::accept(task));
  const char replacements[] = {'"', '\\', ',',    ':',    '}',    ']',    '{',
                               '[', '0',  '9',    '-',    '.',    'e',    'u',
                               ' ', '\n', '\x01', '\x7f', '\x80', '\xbf', '\xf5'};
  const auto judged = [](const std::string& text) {
    SCOPED_TRACE(text);
    const std::string error = errorOf(text);
    // Text that is not JSON is named by its line and column.
    const bool refused = error.size() > 10 && error.compare(0, 10, "task.json:") == 0 &&
                         error[10] >= '0' && error[10] <= '9';
    EXPECT_EQ(refused, !nlohmann::json::accept(text)) << error;
  };
  for (size_t i = 0; i < task.size(); ++i) {
    SCOPED_TRACE(i);
    judged(task.substr(0, i) + task.substr(i + 1));
    judged(task.substr(0, i + 1) + task.substr(i));
    for (const char replacement : replacements) {
      std::string changed = task;
      changed[i] = replacement;
      judged(changed);
    }
  }
}

// A NUL would cut a name, a path or a text short where the generator and the
// generated code take it as a C string, and nothing may follow the document.
TEST(TaskFileTest, NulCharactersAndBytesAfterTheDocumentAreErrors) {
  const std::string step = R"({"template": "t.c", "function": "F"})";
  const std::string cut = ": the text holds a NUL character (\\u0000), which would cut it short";
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {std::string("{\"steps\": []}\0 not read", 23),
       "task.json:1:14: a NUL byte after the end of the JSON document"},
      {std::string("{\"steps\": [], \"x\": 1}\n\0", 24),
       "task.json:2:1: a NUL byte after the end of the JSON document"},
      {R"({"steps": []} {)",
       "task.json:1:15: syntax error while parsing value - unexpected '{'; "
       "expected end of input"},
      {R"({"functionName": "Run\u0000Now", "steps": []})", "task.json: functionName" + cut},
      {R"({"steps": [{"template": "t.c\u0000.x", "function": "F"}]})",
       "task.json: steps[0].template" + cut},
      {R"({"steps": [{"template": "t.c", "function": "F\u0000"}]})",
       "task.json: steps[0].function" + cut},
      {R"({"steps": [{"template": "t.c", "function": "F", "values": {"a": "x\u0000y"}}]})",
       "task.json: steps[0].values.a" + cut},
      {R"({"steps": [{"template": "t.c", "function": "F", "values": {"a": ["x", "\u0000"]}}]})",
       "task.json: steps[0].values.a[1]" + cut},
      {R"({"steps": [{"template": "t.c", "function": "F", "values": )"
       R"({"a": {"type": "BSTR", "value": "\u0000"}}}]})",
       "task.json: steps[0].values.a.value" + cut},
      {R"({"steps": [{"template": "t.c", "function": "F", "values": {"a\u0000": 1}}]})",
       "task.json: steps[0].values[\"a\\u0000\"]: the parameter's name holds a NUL character "
       "(\\u0000), which would cut it short"},
      {"{\"steps\": [" + step +
           R"(], "inputs": [{"name": "x\u0000", "step": 0, )"
           R"("parameter": "p"}]})",
       "task.json: inputs[0].name" + cut},
  };
  for (const auto& testCase : cases) {
    EXPECT_EQ(errorOf(testCase.text), testCase.expected) << testCase.text;
  }
}

TEST(TaskFileTest, ManyStepsAndMembersKeepTheirOrder) {
  std::string text = "{\"steps\": [";
  for (int i = 0; i < 300; ++i) {
    text += i == 0 ? "" : ",";
    text += "{\"template\": \"t.c\", \"function\": \"F" + std::to_string(i % 3) +
            "\", \"values\": {\"a\": " + std::to_string(i) + ", \"b\": " + std::to_string(-i) +
            "}, \"links\": [{\"parameter\": \"in\", \"fromStep\": " + std::to_string(i) +
            ", \"from\": \"out\"}]}";
  }
  text += "]}";
  const std::unique_ptr<TaskFile> task = TaskFile::fromText(text, "task.json");
  const Task& t = task->task();
  ASSERT_EQ(t.steps.size(), 300u);
  for (uint32_t i = 0; i < t.steps.size(); ++i) {
    SCOPED_TRACE(i);
    const TaskStep& step = t.steps[i];
    EXPECT_EQ(t.name(step.function), "F" + std::to_string(i % 3));
    ASSERT_EQ(step.valueCount, 2u);
    EXPECT_EQ(describe(*t.valuesOf(step)[0].value), "I4 " + std::to_string(i));
    EXPECT_EQ(describe(*t.valuesOf(step)[1].value), "I4 " + std::to_string(-static_cast<int>(i)));
    ASSERT_EQ(step.linkCount, 1u);
    EXPECT_EQ(t.linksOf(step)[0].fromStep, i);
    EXPECT_EQ(task->places().link(i, 0, OrvekHost::TaskPlaces::LinkPart::fromStep),
              "steps[" + std::to_string(i) + "].links[0].fromStep");
  }

  // An object of many members still refuses a name given twice.
  std::string values;
  for (int i = 0; i < 20; ++i) {
    values += "\"p" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
  }
  EXPECT_EQ(errorOf("{\"steps\": [{\"template\": \"t.c\", \"function\": \"F\", \"values\": {" +
                    values + "\"p13\": 0}}]}"),
            "task.json: steps[0].values.p13: given twice");
}

TEST(TaskFileTest, FilesOfAnySizeAreRead) {
  // The text is followed in memory by padding that the parser reads past
  // the end: sizes around a page's end show that it is there.
  const long page = sysconf(_SC_PAGESIZE);
  const std::string path = testing::TempDir() + "orvek_task_file_test.json";
  for (const long size : {page - 1, page, page + 1, 2 * page - 40}) {
    SCOPED_TRACE(size);
    const std::string head = "{\"steps\": [{\"template\": \"t.c\", \"function\": \"F\"}]";
    const std::string text =
        head + std::string(static_cast<size_t>(size) - head.size() - 1, ' ') + "}";
    std::ofstream(path, std::ios::binary) << text;
    const std::unique_ptr<TaskFile> task = TaskFile::read(path);
    EXPECT_EQ(task->task().steps.size(), 1u);
  }
  std::remove(path.c_str());
}

// A FIFO would keep the run waiting for a writer and a device may never
// end: only a regular file is read, and one above 1 GiB is refused before
// a byte of it is read.
TEST(TaskFileTest, WhatIsNoRegularFileOrTooLargeIsRefusedAtOnce) {
  const std::string fifo = testing::TempDir() + "orvek_task_file_test.fifo";
  std::remove(fifo.c_str());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string large = testing::TempDir() + "orvek_task_file_test_large.json";
  { std::ofstream(large, std::ios::binary) << "{}"; }
  ASSERT_EQ(truncate(large.c_str(), (off_t(1) << 30) + 1), 0);  // sparse: no disk is used
  const struct {
    std::string path;
    std::string reason;
  } cases[] = {
      {fifo, "it is a FIFO, not a regular file"},
      {"/dev/zero", "it is a character device, not a regular file"},
      {testing::TempDir(), "Is a directory"},
      {large, "it is larger than 1 GiB, the limit of a file that is read (1073741825 bytes)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    try {
      TaskFile::read(c.path);
      ADD_FAILURE() << "no error";
    } catch (const TaskFileError& error) {
      EXPECT_EQ(std::string(error.what()), c.path + ": cannot read the task file: " + c.reason);
    }
  }
  std::remove(fifo.c_str());
  std::remove(large.c_str());
}

// A problem keeps its place apart from its text, for tools that show it at
// that place: a JSON path, or the byte of text that is not JSON.
TEST(TaskFileTest, AProblemKeepsItsPlaceAndItsText) {
  struct Case {
    std::string text;
    TaskFileError::Place place;
    std::string path;
    size_t offset;
    std::string problem;
  };
  const Case cases[] = {
      {"{\n  \"steps\": [\n}\n", TaskFileError::Place::kText, "", 15,
       "syntax error while parsing value - unexpected '}'; expected '[', '{', or a literal"},
      {R"({"steps": [{"template": "t.c"}]})", TaskFileError::Place::kPath, "steps[0]", 0,
       "missing \"function\""},
      {R"({"steps": [{"template": "t.c", "function": "F", "values": {"g": [[1], 2]}}]})",
       TaskFileError::Place::kPath, "steps[0].values.g[1]", 0,
       "ragged array: an integer where the first element is a row of 1"},
      {R"({"steps": [], "steps": []})", TaskFileError::Place::kPath, "steps", 0, "given twice"},
      {"[]", TaskFileError::Place::kPath, "", 0, "expected a task object, found an array"},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.text);
    try {
      TaskFile::fromText(testCase.text, "task.json");
      ADD_FAILURE() << "no error";
    } catch (const TaskFileError& error) {
      EXPECT_EQ(error.place(), testCase.place);
      EXPECT_EQ(error.jsonPath(), testCase.path);
      EXPECT_EQ(error.offset(), testCase.offset);
      EXPECT_EQ(error.problem(), testCase.problem);
      EXPECT_NE(std::string(error.what()).find(testCase.problem), std::string::npos);
    }
  }
}

}  // namespace
