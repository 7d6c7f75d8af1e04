// Runs the built orvek-codegen program's generate command on tasks with one
// mistake each, against the templates of testdata/host/task_check/, and
// checks what it prints, its exit status and whether it writes the files.
#include "host/check/task_check.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "testsupport/golden.h"
#include "testsupport/program_run.h"
#include "testsupport/task_check_mistakes.h"

namespace {

using orvek_testing::readBytes;
using orvek_testing::task_check::fixture;
using orvek_testing::task_check::kMistakes;
using orvek_testing::task_check::Mistake;
using orvek_testing::task_check::TaskFolder;

TEST(TaskCheckTest, EachMistakeIsReportedAtItsPlace) {
  for (const Mistake& mistake : kMistakes) {
    SCOPED_TRACE(mistake.description);
    const TaskFolder folder;
    const nlohmann::ordered_json base = nlohmann::ordered_json::parse(fixture(mistake.base));
    folder.writeTask(base.patch(nlohmann::ordered_json::parse(mistake.patch)));
    const orvek_testing::ProgramRun run = folder.generate();
    EXPECT_EQ(run.exitStatus, mistake.exitStatus);
    EXPECT_EQ(run.err, mistake.err);
    EXPECT_EQ(folder.wroteFiles(), mistake.exitStatus == 0);
  }
}

TEST(TaskCheckTest, TemplateWarningsComeBeforeTheTasksFindings) {
  // A misspelt directive key: the template does not make its array sizes
  // parameters of the generated function, so the size is passed by a name
  // declared nowhere.
  const TaskFolder folder;
  std::string blocks = fixture("blocks.c");
  const std::string key = "AUTO_GEN_ARRAY_SIZE_PARAMS";
  blocks.replace(blocks.find(key), key.size(), "AUTO_GEN_ARRAY_SIZE_PARAM");
  folder.write("blocks.c", blocks);
  folder.writeTask(nlohmann::ordered_json::parse(fixture("blocks.json")));
  const orvek_testing::ProgramRun run = folder.generate();
  EXPECT_EQ(run.exitStatus, 2);
  const size_t lineEnd = run.err.find('\n');
  ASSERT_NE(lineEnd, std::string::npos);
  const std::string templateLine = run.err.substr(0, lineEnd + 1);
  EXPECT_EQ(templateLine.rfind("blocks.c:2:28: warning: ", 0), 0u) << templateLine;
  EXPECT_NE(templateLine.find("AUTO_GEN_ARRAY_SIZE_PARAM"), std::string::npos) << templateLine;
  EXPECT_EQ(run.err.substr(lineEnd + 1),
            orvek_testing::task_check::error(
                "steps[0]",
                "the parameter \"count\" of \"BlkSum\" has no value, no link and no function "
                "input, so the generated code passes \"count\", which is declared nowhere"));
  EXPECT_FALSE(folder.wroteFiles());
}

TEST(TaskCheckTest, ATemplateWithErrorsIsReportedUnchecked) {
  // The task's own mistake is not looked for: the template's report, as
  // check --format=gcc gives it, is what the user needs first.
  const TaskFolder folder;
  folder.write("broken.c",
               readBytes(std::string(ORVEK_SOURCE_DIR) + "/testdata/host/generate/broken.c"));
  folder.writeTask(nlohmann::ordered_json::parse(
      R"({"steps": [{"template": "broken.c", "function": "Scale", "values": {"gian": 2}}]})"));
  const orvek_testing::ProgramRun run = folder.generate();
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(run.err, "broken.c:2:1: error: template function must be static\n");
  EXPECT_FALSE(folder.wroteFiles());
}

// The tasks that the mistakes of the check's table change and whose C is
// meant to compile: each mistake's fixed case.  The source is compiled as C,
// the header also as C++.
TEST(TaskCheckTest, TheFixedCasesCompile) {
  const struct {
    std::string task;
    std::string patch;
  } cases[] = {
      {"blocks.json", "[]"},
      {"sensor.json", "[]"},
      // An output array's SIZE_PARAM given to the step: the size output
      // returns what the step was given.
      {"blocks.json",
       R"([{"op": "add", "path": "/steps/-", "value": {"template": "blocks.c", "function": "BlkFill", "values": {"count": 4}}},
           {"op": "add", "path": "/outputs/-", "value": {"name": "block", "step": 1, "parameter": "filled"}}])"},
  };
  for (const auto& [task, patch] : cases) {
    SCOPED_TRACE(task + patch);
    const TaskFolder folder;
    folder.writeTask(
        nlohmann::ordered_json::parse(fixture(task)).patch(nlohmann::ordered_json::parse(patch)));
    const orvek_testing::ProgramRun generated =
        folder.run({"generate", "task.json", "-o", "out.c"});
    ASSERT_EQ(generated.exitStatus, 0) << generated.err;
    EXPECT_EQ(generated.err, "");
    for (const std::string command :
         {"cc -std=c99 -Wall -Wextra -Werror -I. -c out.c -o out.o",
          "c++ -x c++ -std=c++17 -Wall -Wextra -Werror -I. -fsyntax-only out.h"}) {
      const orvek_testing::ProgramRun compiled = folder.run({"-c", command}, "/bin/sh");
      if (compiled.exitStatus == 127)
        GTEST_SKIP() << "no compiler: " << command;
      EXPECT_EQ(compiled.exitStatus, 0) << command << "\n" << compiled.err;
    }
  }
}

TEST(TaskCheckTest, TheBundledExamplesGiveNoFindings) {
  for (const std::string task : {"acquire.json", "two_channels.json", "smooth.json"}) {
    SCOPED_TRACE(task);
    const orvek_testing::ProgramRun run = orvek_testing::runProgram(
        ORVEK_CODEGEN_PATH,
        {"generate", std::string(ORVEK_SOURCE_DIR) + "/examples/daq/" + task, "--stdout"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, "");
  }
}

}  // namespace
