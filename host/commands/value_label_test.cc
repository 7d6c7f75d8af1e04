// Values as the task graph's labels show them, read from task files as a
// user writes them.
#include "host/commands/value_label.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/task/task_file.h"

namespace {

// The label of `json`, given as the value of a step's parameter.
std::string labelOf(const std::string& json) {
  const std::unique_ptr<OrvekHost::TaskFile> task = OrvekHost::TaskFile::fromText(
      R"({"steps": [{"template": "t.c", "function": "F", "values": {"v": )" + json + "}}]}",
      "task.json");
  return OrvekHost::valueLabel(*task->task().values[0].value);
}

TEST(ValueLabelTest, ShowsEachKindOfValue) {
  const std::string ellipsis = "\xE2\x80\xA6";
  const struct {
    std::string json;
    std::string label;
  } cases[] = {
      {"2", "2"},
      {"-1000", "-1000"},
      {"0.5", "0.5"},
      {"1e300", "1e+300"},
      {"true", "true"},
      {"false", "false"},
      {"null", "empty"},
      {R"({"type": "NULL"})", "null"},
      {R"({"type": "I8", "value": 3000000000})", "3000000000"},
      {R"({"type": "CY", "value": 1.25})", "1.25"},
      {R"({"type": "DATE", "value": "2024-05-06T14:30:00"})", "2024-05-06T14:30:00"},
      {R"({"type": "ERROR", "value": 2147614724})", "ERROR 0x80020004"},
      {R"("sim0/ai1")", R"("sim0/ai1")"},
      {R"("a\"b\\c\nd\te\u0001")", R"("a\"b\\c\nd\te\001")"},
      {"[1, 2, 3]", "{1, 2, 3}"},
      {"[]", "{}"},
      {"[[1, 2], [3, 4]]", "{{1, 2}, {3, 4}}"},
      {R"(["x", "y"])", R"({"x", "y"})"},
      {R"([1, "a", true])", R"({1, "a", true})"},
      {R"({"type": "I2", "value": [7, 8], "lowerBounds": [5]})", "{7, 8}"},
      {"[1, 2, 3, 4, 5, 6, 7, 8, 9, 10]", "{1, 2, 3, 4, 5, 6, " + ellipsis + "} (10 values)"},
      {"[[1, 2, 3, 4, 5, 6, 7], [1, 2, 3, 4, 5, 6, 7]]",
       "{{1, 2, 3, 4, 5, 6, " + ellipsis + "}, {1, 2, 3, 4, 5, 6, " + ellipsis + "}} (14 values)"},
  };
  for (const auto& testCase : cases) {
    EXPECT_EQ(labelOf(testCase.json), testCase.label) << testCase.json;
  }
}

// A long text is cut to the limit at a character boundary, never inside the
// two bytes of an "é"; an array keeps its count after the cut.
TEST(ValueLabelTest, LongTextsAreCutBetweenCharacters) {
  std::string text;
  for (int i = 0; i < 40; ++i)
    text += "\xC3\xA9";
  const std::string label = labelOf("\"" + text + "\"");
  EXPECT_LE(label.size(), OrvekHost::kMaxLabelLength);
  EXPECT_EQ(label, "\"" + text.substr(0, 56) + "\xE2\x80\xA6");

  const std::string strings = labelOf(R"(["aaaaaaaaaaaaaaaaaaaa", "bbbbbbbbbbbbbbbbbbbb",
                                          "cccccccccccccccccccc", "d", "e", "f", "g"])");
  EXPECT_EQ(strings, R"({"aaaaaaaaaaaaaaaaaaaa", "bbbbbbbbbbbbbbbbbbbb", "ccccccc)"
                     "\xE2\x80\xA6 (7 values)");
}

}  // namespace
