// Whole generations in memory: a task read and made a request once, then
// generated into a code target that keeps the texts, reported per step.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/inputs.h"
#include "host/module/module_request.h"
#include "host/task/task_file.h"
#include "plugin/generate_code.h"
#include "plugin/test_host.h"

namespace {

// A folder holding a template and a task file that names it, removed at the
// end, and the task read and made the module's request.
class TaskFolder {
 public:
  TaskFolder(const std::string& templateText, const std::string& taskText) {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvek_bench_XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr)
      folder_ = pattern;
    std::ofstream(folder_ / "template.c", std::ios::binary) << templateText;
    task_ = OrvekHost::TaskFile::fromText(taskText, (folder_ / "task.json").string());
    request_ = std::make_unique<OrvekHost::ModuleRequest>(task_->task());
  }
  ~TaskFolder() {
    request_.reset();
    task_.reset();
    std::filesystem::remove_all(folder_);
  }
  TaskFolder(const TaskFolder&) = delete;
  TaskFolder& operator=(const TaskFolder&) = delete;

  const CodeGenRequest* request() const { return &request_->request(); }

 private:
  std::filesystem::path folder_;
  std::unique_ptr<OrvekHost::TaskFile> task_;
  std::unique_ptr<OrvekHost::ModuleRequest> request_;
};

void generate(benchmark::State& state, const TaskFolder& task, size_t steps) {
  for (auto _ : state) {
    orvek_testing::TestCodeTarget target;
    if (CCodeGenerator::generateCode(task.request(), target.unknown()) != S_OK) {
      state.SkipWithError(target.cause.c_str());
      break;
    }
    benchmark::DoNotOptimize(target.source);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * steps));
  state.counters["per_step"] =
      benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

// The realistic library (arrays, outputs, links, function inputs and outputs,
// INIT and DISCARD, an inline template, one function output per step, exclude
// mode with 300 #defines) at 100 to 1M steps.
void BM_GenerateRealistic(benchmark::State& state) {
  const auto steps = static_cast<size_t>(state.range(0));
  const TaskFolder task(orvek_bench::realisticTemplate(300),
                        orvek_bench::realisticTask(steps, "template.c"));
  generate(state, task, steps);
}
BENCHMARK(BM_GenerateRealistic)
    ->RangeMultiplier(10)
    ->Range(100, 1000 * 1000)
    ->Unit(benchmark::kMillisecond);

// Exclude mode with many #define lines, of which the steps use few.
void BM_GenerateExcludeMode(benchmark::State& state) {
  const size_t steps = 1000;
  const TaskFolder task(orvek_bench::realisticTemplate(static_cast<size_t>(state.range(0))),
                        orvek_bench::realisticTask(steps, "template.c"));
  generate(state, task, steps);
}
BENCHMARK(BM_GenerateExcludeMode)
    ->Arg(1000)
    ->Arg(10 * 1000)
    ->Unit(benchmark::kMillisecond);

// The chain of single-output steps that bench/compare times as a whole
// program.
void BM_GenerateChain(benchmark::State& state) {
  const auto steps = static_cast<size_t>(state.range(0));
  const TaskFolder task(orvek_bench::chainTemplate(), orvek_bench::chainTask(steps, "template.c"));
  generate(state, task, steps);
}
BENCHMARK(BM_GenerateChain)
    ->RangeMultiplier(10)
    ->Range(1000, 1000 * 1000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
