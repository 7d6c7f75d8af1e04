#include "host/task/json_outline.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/task/task_file.h"

namespace OrvekHost {
namespace {

const std::string kTask = R"({
  "steps": [
    { "template": "t.c", "function": "Open", "values": { "channel": 3, "sample rate": 1e3 } },
    { "template": "t.c", "function": "Re\u0061d",
      "values": [ { "parameter": "count", "value": [[1, 2], [3, 4]] } ],
      "links": [ { "parameter": "device", "fromStep": 0, "from": "device" } ] }
  ],
  "inputs": [ { "name": "rate", "step": 0, "parameter": "rate" } ],
  "outputs": [ { "name": "n", "step": 1, "parameter": "count" } ]
})";

// Every place that the task file's readers name is found, with the text
// that stands there; and every node's path leads back to it.
TEST(JsonOutlineTest, FindsThePlacesThatTheReadersName) {
  const std::unique_ptr<TaskFile> task = TaskFile::fromText(kTask, "task.json");
  const TaskPlaces& places = task->places();
  const JsonOutline outline(kTask);
  struct Case {
    std::string path;
    std::string text;
  };
  const Case cases[] = {
      {places.stepFunction(1), "Read"},
      {places.stepTemplate(0), "t.c"},
      {places.valueParameter(0, 1), "1e3"},
      {places.value(0, 0), "3"},
      {places.valueParameter(1, 0), "count"},
      {places.value(1, 0), "[[1, 2], [3, 4]]"},
      {places.link(1, 0, TaskPlaces::LinkPart::fromStep), "0"},
      {places.link(1, 0, TaskPlaces::LinkPart::from), "device"},
      {places.input(0, TaskPlaces::EntryPart::parameter), "rate"},
      {places.output(0, TaskPlaces::EntryPart::step), "1"},
      {"steps[1].values[0].value[1][0]", "3"},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.path);
    const JsonOutline::Node* node = outline.find(testCase.path);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(outline.valueText(*node), testCase.text);
    EXPECT_EQ(outline.pathOf(*node), testCase.path);
  }
  EXPECT_EQ(places.valueParameter(0, 1), "steps[0].values[\"sample rate\"]");
  for (const std::string missing :
       {"steps[2]", "steps[0].values.rate", "inputs.name", "steps[", "steps..x", "[\"a]"}) {
    EXPECT_EQ(outline.find(missing), nullptr) << missing;
  }
  EXPECT_EQ(outline.find(""), outline.root());
}

// What stands at a place of the text, also while it is being typed: '|'
// marks the place.
TEST(JsonOutlineTest, TellsWhatStandsAtAPlaceOfTextBeingTyped) {
  struct Case {
    std::string text;
    std::string path;  // "-": outside the document
    bool inKey;
  };
  const Case cases[] = {
      {R"({"steps": [{"function": "Op|en"}]})", "steps[0].function", false},
      {R"({"steps": [{"function": "|"}]})", "steps[0].function", false},
      {R"({"steps": [{"function": "Op|)", "steps[0].function", false},
      {R"({"steps": [{"function": |}]})", "steps[0].function", false},
      {R"({"steps": [{"function": |)", "steps[0].function", false},
      {R"({"steps": [{"values": {"ch|"}}]})", "steps[0].values.ch", true},
      {R"({"steps": [{"values": {"ch|)", "steps[0].values.ch", true},
      {R"({"steps": [{"values": {"a": 1, |}}]})", "steps[0].values", false},
      {R"({"steps": [{"values": {|}}]})", "steps[0].values", false},
      {R"({"steps": [{"links": [{"from": "x|", "fromStep": 0}]}]})", "steps[0].links[0].from",
       false},
      {R"({"steps": [{"values": {"a": [1, |2]}}]})", "steps[0].values.a[1]", false},
      {R"({"steps": [], |})", "", false},
      {R"(|{"steps": []})", "-", false},
      {R"({"steps": []}|)", "-", false},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.text);
    std::string text = testCase.text;
    const size_t offset = text.find('|');
    text.erase(offset, 1);
    const JsonOutline outline(text);
    const JsonOutline::Place place = outline.at(offset);
    if (testCase.path == "-") {
      EXPECT_EQ(place.node, nullptr);
      continue;
    }
    ASSERT_NE(place.node, nullptr);
    EXPECT_EQ(outline.pathOf(*place.node), testCase.path);
    EXPECT_EQ(place.inKey, testCase.inKey);
  }
}

// Text that is not JSON is read as far as it goes: a member without a
// value, a key without quotes, brackets that do not match.
TEST(JsonOutlineTest, ReadsTextThatIsNotJsonAsFarAsItGoes) {
  const std::string text = R"({"steps": [{"function": , template: "t.c"]], "inputs": [ {)";
  const JsonOutline outline(text);
  const JsonOutline::Node* function = outline.find("steps[0].function");
  ASSERT_NE(function, nullptr);
  EXPECT_EQ(function->kind, JsonOutline::Node::Kind::missing);
  const JsonOutline::Node* templatePath = outline.find("steps[0].template");
  ASSERT_NE(templatePath, nullptr);
  EXPECT_EQ(outline.valueText(*templatePath), "t.c");
  ASSERT_NE(outline.find("inputs[0]"), nullptr);
  EXPECT_EQ(outline.find("inputs[0]")->end, text.size());
  EXPECT_EQ(JsonOutline("").root(), nullptr);
  const JsonOutline escapes(R"("a\"b\u00e9\ud83d\ude00")");
  EXPECT_EQ(escapes.valueText(*escapes.root()), "a\"b\xC3\xA9\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace OrvekHost
