// The task files' schema, docs/task.schema.json, and `orvek-codegen schema
// TEMPLATE`, checked with a real validator (Debian's python3-jsonschema,
// through testdata/schema/validate.py): every bundled task fits both, and
// the specialised schema refuses the mistakes a task of its template can
// make.
#include "host/commands/task_schema.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/task/task_file.h"
#include "testsupport/golden.h"
#include "testsupport/program_run.h"

namespace OrvekHost {
namespace {

using orvek_testing::ScratchFolder;

const std::string kSourceDir = ORVEK_SOURCE_DIR;

// Each task's line of the validator: "valid PATH" or "invalid PATH: ...".
std::vector<std::string> validate(const std::string& schema,
                                  const std::vector<std::string>& tasks) {
  std::vector<std::string> arguments = {kSourceDir + "/testdata/schema/validate.py", schema};
  arguments.insert(arguments.end(), tasks.begin(), tasks.end());
  const orvek_testing::ProgramRun run = orvek_testing::runProgram("/usr/bin/python3", arguments);
  EXPECT_EQ(run.exitStatus, 0) << run.out << run.err;
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end = run.out.find('\n'); end != std::string::npos;
       start = end + 1, end = run.out.find('\n', start))
    lines.push_back(run.out.substr(start, end - start));
  EXPECT_EQ(lines.size(), tasks.size()) << run.out << run.err;
  return lines;
}

// The schema that `orvek-codegen schema` prints for a template, in a file.
std::string specialisedSchema(const std::string& templatePath, const ScratchFolder& folder) {
  const orvek_testing::ProgramRun run =
      orvek_testing::runProgram(ORVEK_CODEGEN_PATH, {"schema", templatePath});
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::string path =
      folder.file(std::filesystem::path(templatePath).stem().string() + ".schema.json");
  folder.write(std::filesystem::path(path).filename().string(), run.out);
  return path;
}

TEST(TaskSchemaTest, EveryBundledTaskFitsTheSchemaAndItsTemplatesSchema) {
  const ScratchFolder folder;
  ASSERT_FALSE(folder.path().empty());
  std::vector<std::string> tasks;
  for (const std::string place :
       {"examples", "examples/daq", "docs/examples", "testdata/examples"}) {
    for (const auto& entry : std::filesystem::directory_iterator(kSourceDir + "/" + place)) {
      if (entry.path().extension() == ".json")
        tasks.push_back(entry.path().string());
    }
  }
  ASSERT_GE(tasks.size(), 10u);
  for (const std::string& line : validate(kSourceDir + "/docs/task.schema.json", tasks))
    EXPECT_EQ(line.substr(0, 6), "valid ") << line;
  // Each task against the schema of its first step's template.
  std::map<std::string, std::vector<std::string>> byTemplate;
  for (const std::string& task : tasks) {
    const std::unique_ptr<TaskFile> file = TaskFile::read(task);
    if (!file->task().steps.empty())
      byTemplate[file->task().templatePathOf(file->task().steps[0])].push_back(task);
  }
  ASSERT_GE(byTemplate.size(), 5u);
  for (const auto& [templatePath, ofTemplate] : byTemplate) {
    SCOPED_TRACE(templatePath);
    for (const std::string& line : validate(specialisedSchema(templatePath, folder), ofTemplate))
      EXPECT_EQ(line.substr(0, 6), "valid ") << line;
  }
}

// Mistakes that the schema of examples/daq/daq.c refuses, each a change of
// one good task; names in another letter case are no mistake.
TEST(TaskSchemaTest, TheTemplatesSchemaRefusesTheMistakesOfItsTasks) {
  const ScratchFolder folder;
  ASSERT_FALSE(folder.path().empty());
  const std::string schema = specialisedSchema(kSourceDir + "/examples/daq/daq.c", folder);
  const std::string open =
      R"({"template": "daq.c", "function": "DaqOpen", "values": {"channel": "sim0/ai1",
          "range": 2, "calibrated": {"type": "DATE", "value": "2023-11-14T09:00:00"}}})";
  const auto task = [&open](const std::string& more, const std::string& after = "") {
    return R"({"steps": [)" + open + more + "]" + after + "}";
  };
  const std::string read = R"(, {"template": "daq.c", "function": "DaqRead")";
  struct Case {
    std::string description;
    std::string text;
    bool valid;
  };
  const Case cases[] = {
      {"the good task", task(""), true},
      {"names in another case", task(read + R"(, "values": {"RATE": 100}, "links": [{"parameter":
          "Device", "fromStep": 0, "from": "DEVICE"}]})"),
       true},
      {"an undefined function", task(R"(, {"template": "daq.c", "function": "DaqReed"})"), false},
      {"a function in another case", task(R"(, {"template": "daq.c", "function": "daqread"})"),
       false},
      {"an unknown parameter", task(read + R"(, "values": {"rat": 100}})"), false},
      {"an unknown parameter of an entry",
       task(read + R"(, "values": [{"parameter": "rat", "value": 100}]})"), false},
      {"an unknown linked parameter",
       task(read + R"(, "links": [{"parameter": "dev", "fromStep": 0, "from": "device"}]})"),
       false},
      {"an unknown source", task(read + R"(, "links": [{"parameter": "device", "fromStep": 0,
          "from": "dev"}]})"),
       false},
      {"an unknown output",
       task("", R"(, "outputs": [{"name": "d", "step": 0, "parameter": "devise"}])"), false},
      {"a date for a parameter that is no time stamp",
       task(read + R"(, "values": {"rate": {"type": "DATE", "value": 1}}})"), false},
      {"a time stamp without a date",
       R"({"steps": [{"template": "daq.c", "function": "DaqOpen", "values": {"calibrated": 3}}]})",
       false},
      {"an array for a scalar", task(read + R"(, "values": {"rate": [1, 2]}})"), false},
      {"a misspelt member", task(read + R"(, "value": {"rate": 100}})"), false},
  };
  std::vector<std::string> paths;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string name = "task" + std::to_string(i) + ".json";
    folder.write(name, cases[i].text);
    paths.push_back(folder.file(name));
  }
  const std::vector<std::string> lines = validate(schema, paths);
  ASSERT_EQ(lines.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].description);
    EXPECT_EQ(lines[i].substr(0, 6) == "valid ", cases[i].valid) << lines[i];
  }
}

// Every member that the schema declares says what it is.
TEST(TaskSchemaTest, EveryMemberHasADescription) {
  const nlohmann::ordered_json schema = taskSchema();
  EXPECT_EQ(schema["$schema"], "https://json-schema.org/draft/2020-12/schema");
  size_t members = 0;
  const std::function<void(const nlohmann::ordered_json&, const std::string&)> visit =
      [&](const nlohmann::ordered_json& node, const std::string& place) {
        if (node.is_array()) {
          for (size_t i = 0; i < node.size(); ++i)
            visit(node[i], place + "[" + std::to_string(i) + "]");
          return;
        }
        if (!node.is_object())
          return;
        for (const char* named : {"properties", "$defs"}) {
          if (!node.contains(named))
            continue;
          for (const auto& [key, member] : node[named].items()) {
            ++members;
            EXPECT_TRUE(member.contains("description")) << place << "." << named << "." << key;
          }
        }
        // The conditions of a typed value narrow members described where
        // they are declared.
        for (const auto& [key, child] : node.items()) {
          if (key != "if" && key != "then")
            visit(child, place + "." + key);
        }
      };
  visit(schema, "");
  EXPECT_GE(members, 30u);
}

}  // namespace
}  // namespace OrvekHost
