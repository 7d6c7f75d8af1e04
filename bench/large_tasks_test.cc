// The texts of large generated tasks, byte for byte: the benchmark's inputs
// run through the whole program and compared with files that the program
// wrote before any of its speed work, so that making it faster cannot change
// a byte.  ORVEK_UPDATE_GOLDEN=1 rewrites the expected files.
#include <gtest/gtest.h>

#include <string>

#include "bench/inputs.h"
#include "testsupport/golden.h"
#include "testsupport/program_run.h"

namespace {

using orvek_testing::ScratchFolder;

struct LargeTask {
  std::string name;  // of the expected file under testdata/bench/
  std::string templateText;
  std::string taskText;
};

void PrintTo(const LargeTask& task, std::ostream* out) {
  *out << task.name;
}

class LargeTasks : public testing::TestWithParam<LargeTask> {};

TEST_P(LargeTasks, GenerateTheSameTextsAsBefore) {
  const LargeTask& task = GetParam();
  const ScratchFolder folder;
  ASSERT_FALSE(folder.path().empty());
  folder.write("template.c", task.templateText);
  folder.write("task.json", task.taskText);
  orvek_testing::RunOptions options;
  const orvek_testing::ProgramRun run = orvek_testing::runProgram(
      ORVEK_CODEGEN_PATH, {"generate", folder.file("task.json"), "--stdout"}, options);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.err, "");
  orvek_testing::expectMatchesGolden(run.out, "testdata/bench/" + task.name + ".expected");
}

// Every shape the benchmarks time: a chain of single-output steps; a template
// library in exclude mode with many #define lines, arrays, links, INIT and
// DISCARD code, an inline template, a shared function input and one function
// output per step.
INSTANTIATE_TEST_SUITE_P(
    Bench, LargeTasks,
    testing::Values(LargeTask{"chain-1500", orvek_bench::chainTemplate(),
                              orvek_bench::chainTask(1500, "template.c")},
                    LargeTask{"realistic-1000", orvek_bench::realisticTemplate(300),
                              orvek_bench::realisticTask(1000, "template.c")}),
    [](const testing::TestParamInfo<LargeTask>& info) {
      std::string name = info.param.name;
      for (char& c : name) {
        if (c == '-')
          c = '_';
      }
      return name;
    });

}  // namespace
