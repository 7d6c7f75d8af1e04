// The request that the program hands the module, made from the task that it
// reads, and the task check's view of that task, which must be what the
// module makes of the request.
#include "host/module/module_request.h"

#include <gtest/gtest.h>

#include "testsupport/ctype_locale.h"

#include <clocale>
#include <memory>
#include <string>
#include <vector>

#include "host/check/generator_view.h"
#include "host/check/task_texts.h"
#include "host/task/task_file.h"
#include "model/name_conversion.h"
#include "model/run_failure.h"
#include "platform/text/unicode.h"
#include "plugin/request_conversion.h"
#include "testsupport/variant_text.h"

namespace OrvekHost {
namespace {

using CCodeGenerator::Task;
using orvek_testing::showText;

using orvek_testing::CtypeLocale;

// Names that are not C identifiers as they stand, and ones outside ASCII,
// among them a character of two UTF-16 units.
constexpr const char* kTaskText = R"({
  "steps": [
    {"template": "lib/a.c", "function": "Gr\u00f6\u00dfe", "values": {"sample rate": 1, "gain": 2}},
    {"template": "./lib/a.c", "function": "2nd-step",
     "links": [{"parameter": "in", "fromStep": 0, "from": "\ud83d\ude00"}]},
    {"template": "lib/a.c", "function": "Gr\u00f6\u00dfe"}
  ],
  "inputs": [{"name": "rate", "step": 0, "parameter": "sample rate"}],
  "outputs": [{"name": "y", "step": 1, "parameter": "out"}]
})";

TEST(ModuleRequestTest, HoldsEveryRecordOfTheTaskWithItsTextsInUtf16) {
  const std::unique_ptr<TaskFile> file = TaskFile::fromText(kTaskText, "work/task.json");
  const Task& task = file->task();
  const ModuleRequest made(task);
  const CodeGenRequest& request = made.request();

  ASSERT_EQ(request.stepCount, 3u);
  const CodeGenRequestStep& first = request.steps[0];
  EXPECT_EQ(first.reserved, 0u);
  EXPECT_EQ(showText(first.templatePath), "work/lib/a.c");
  EXPECT_EQ(showText(first.templateFunction), "Gr\\u00f6\\u00dfe");
  ASSERT_EQ(first.valueCount, 2u);
  EXPECT_EQ(showText(first.values[0].parameterName), "sample rate");
  EXPECT_EQ(first.values[0].value, task.values[0].value);  // the task's own VARIANTs
  EXPECT_EQ(showText(first.values[1].parameterName), "gain");
  EXPECT_EQ(first.values[1].value, task.values[1].value);
  EXPECT_EQ(first.linkCount, 0u);
  EXPECT_EQ(first.links, nullptr);

  const CodeGenRequestStep& second = request.steps[1];
  EXPECT_EQ(showText(second.templatePath), "work/lib/a.c");
  EXPECT_EQ(showText(second.templateFunction), "2nd-step");
  EXPECT_EQ(second.valueCount, 0u);
  EXPECT_EQ(second.values, nullptr);
  ASSERT_EQ(second.linkCount, 1u);
  EXPECT_EQ(showText(second.links[0].parameterName), "in");
  EXPECT_EQ(second.links[0].sourceStep, 0u);
  EXPECT_EQ(showText(second.links[0].sourceName), "\\ud83d\\ude00");

  // Records naming one text share it; the steps' values and links are runs
  // of one array each.
  EXPECT_EQ(request.steps[2].templateFunction, first.templateFunction);
  EXPECT_EQ(request.steps[2].templatePath, first.templatePath);
  EXPECT_NE(second.templatePath, first.templatePath);  // written otherwise in the file
  EXPECT_EQ(request.inputs[0].parameterName, first.values[0].parameterName);

  ASSERT_EQ(request.inputCount, 1u);
  EXPECT_EQ(showText(request.inputs[0].functionParameterName), "rate");
  EXPECT_EQ(request.inputs[0].step, 0u);
  ASSERT_EQ(request.outputCount, 1u);
  EXPECT_EQ(showText(request.outputs[0].functionParameterName), "y");
  EXPECT_EQ(showText(request.outputs[0].parameterName), "out");
  EXPECT_EQ(request.outputs[0].step, 1u);

  const std::unique_ptr<TaskFile> empty = TaskFile::fromText(R"({"steps": []})", "task.json");
  const ModuleRequest none(empty->task());
  EXPECT_EQ(none.request().steps, nullptr);
  EXPECT_EQ(none.request().inputs, nullptr);
  EXPECT_EQ(none.request().outputs, nullptr);
  EXPECT_EQ(none.request().stepCount + none.request().inputCount + none.request().outputCount, 0u);
}

TEST(ModuleRequestTest, TheTaskFilesFolderIsTheLocalesText) {
  // The folder comes from the command line, in the locale's 8-bit text.
  const struct {
    const char* locale;
    std::string expected;
  } cases[] = {{"C", "d?\?/t.c"}, {"C.UTF-8", "d\\u00e9/t.c"}};
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.locale);
    const CtypeLocale locale(testCase.locale);
    ASSERT_TRUE(locale.active);
    const std::unique_ptr<TaskFile> file = TaskFile::fromText(
        R"({"output": "o\u00e9.c", "steps": [{"template": "t.c", "function": "F"}]})",
        "d\xC3\xA9/task.json");
    const ModuleRequest made(file->task());
    EXPECT_EQ(showText(made.request().steps[0].templatePath), testCase.expected);
    ASSERT_TRUE(file->outputPath());
    EXPECT_EQ(showText(CCodeGenerator::fromUtf8(*file->outputPath()).c_str()),
              testCase.expected.substr(0, testCase.expected.size() - 3) + "o\\u00e9.c");
  }
}

// Every name and path of each record, as text.
std::vector<std::string> recordTexts(const Task& task) {
  std::vector<std::string> texts;
  for (const CCodeGenerator::TaskStep& step : task.steps) {
    texts.push_back(task.templatePathOf(step));
    texts.push_back(std::string(task.name(step.function)));
    for (const CCodeGenerator::TaskValue& value : task.valuesOf(step))
      texts.push_back(std::string(task.name(value.parameter)));
    for (const CCodeGenerator::TaskLink& link : task.linksOf(step)) {
      texts.push_back(std::string(task.name(link.parameter)) + " <- " +
                      std::to_string(link.fromStep) + "." + std::string(task.name(link.from)));
    }
  }
  for (const std::vector<CCodeGenerator::TaskEntry>* entries : {&task.inputs, &task.outputs}) {
    for (const CCodeGenerator::TaskEntry& entry : *entries) {
      texts.push_back(std::string(task.name(entry.name)) + " = " + std::to_string(entry.step) +
                      "." + std::string(task.name(entry.parameter)));
    }
  }
  return texts;
}

TEST(ModuleRequestTest, TheChecksViewIsWhatTheModuleMakesOfTheRequest) {
  const CtypeLocale locale("C.UTF-8");
  ASSERT_TRUE(locale.active);
  const std::unique_ptr<TaskFile> file = TaskFile::fromText(kTaskText, "w\xC3\xA9/task.json");
  const CCodeGenerator::NameConversion names;
  const Task view = generatorView(file->task(), names);
  const ModuleRequest made(file->task());
  const Task converted = CCodeGenerator::convertRequest(made.request(), names);
  EXPECT_EQ(recordTexts(view), recordTexts(converted));
  // The view keeps the file's records, values included.
  ASSERT_EQ(view.values.size(), file->task().values.size());
  EXPECT_EQ(view.values[1].value, file->task().values[1].value);
  EXPECT_EQ(view.name(view.steps[1].function), "_2ndstep");
}

// The check's view shares the file's records only when converting changes
// no text; whichever it is, its texts are those of the converted copy.
TEST(ModuleRequestTest, TheChecksViewCopiesTheTaskOnlyWhenATextChanges) {
  const CtypeLocale locale("C.UTF-8");
  ASSERT_TRUE(locale.active);
  struct Case {
    const char* text;
    bool shared;
  };
  const Case cases[] = {
      {R"({"steps": [{"template": "a.c", "function": "Gain", "values": {"gain": 2}},
                     {"template": "a.c", "function": "Gain",
                      "links": [{"parameter": "in", "fromStep": 0, "from": "out"}]}],
           "outputs": [{"name": "y", "step": 1, "parameter": "out"}]})",
       true},
      {R"({"steps": [{"template": "a.c", "function": "Gain", "values": {"sample rate": 2}}]})",
       false},
      {R"({"steps": [{"template": "a.c", "function": "2nd"}]})", false},
      {R"({"steps": [{"template": "a.c", "function": "Gain"}],
           "inputs": [{"name": "r\u00e4te", "step": 0, "parameter": "gain"}]})",
       false},
  };
  const CCodeGenerator::NameConversion names;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::unique_ptr<TaskFile> file = TaskFile::fromText(c.text, "work/task.json");
    const GeneratorView view(file->task(), names);
    EXPECT_EQ(&view.task() == &file->task(), c.shared);
    EXPECT_EQ(recordTexts(view.task()), recordTexts(generatorView(file->task(), names)));
  }
}

// Under a locale whose character set lacks the task's characters, the
// module refuses the request rather than write '?', and the program's check
// names each such text at its place first.
TEST(ModuleRequestTest, TextsTheLocaleCannotRepresentAreRefusedByBoth) {
  const CtypeLocale locale("C");
  ASSERT_TRUE(locale.active);
  const std::unique_ptr<TaskFile> file = TaskFile::fromText(kTaskText, "work/task.json");
  const ModuleRequest made(file->task());
  try {
    CCodeGenerator::convertRequest(made.request(), CCodeGenerator::NameConversion());
    ADD_FAILURE() << "no failure";
  } catch (const CCodeGenerator::RunFailure& failure) {
    EXPECT_EQ(failure.cause,
              "a name of the request, \"Gr\xC3\xB6\xC3\x9F"
              "e\", holds characters that the "
              "locale's character set ANSI_X3.4-1968 cannot represent, which would become '?'; "
              "run under a UTF-8 locale, for example with LANG=C.UTF-8");
  }
  CCodeGenerator::DiagnosticCollector records;
  checkTaskTexts(*file, "work/task.json", true, records);
  std::vector<std::string> paths;
  for (const CCodeGenerator::DiagnosticRecord& record : records.records())
    paths.push_back(record.jsonPath);
  EXPECT_EQ(paths, (std::vector<std::string>{"steps[0].function", "steps[1].links[0].from",
                                             "steps[2].function"}));
}

}  // namespace
}  // namespace OrvekHost
