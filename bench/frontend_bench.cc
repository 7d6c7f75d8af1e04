// The template front end alone: scanning and parsing templates of about
// 100 KB, 1 MB and 10 MB, in bytes per second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/inputs.h"
#include "frontend/parse_template.h"

namespace {

// A template of `bytes` bytes in a temporary file, removed at the end.
class TemplateFile {
 public:
  explicit TemplateFile(size_t bytes) : text_(orvek_bench::templateOfSize(bytes)) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "orvek_bench_XXXXXX.c").string();
    const int descriptor = ::mkstemps(pattern.data(), 2);
    if (descriptor >= 0)
      ::close(descriptor);
    path_ = pattern;
    std::ofstream(path_, std::ios::binary) << text_;
  }
  ~TemplateFile() { std::filesystem::remove(path_); }
  TemplateFile(const TemplateFile&) = delete;
  TemplateFile& operator=(const TemplateFile&) = delete;

  const std::string& path() const { return path_; }
  size_t size() const { return text_.size(); }

 private:
  std::string text_;
  std::string path_;
};

void BM_ScanAndParse(benchmark::State& state) {
  const TemplateFile file(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    CCodeGenerator::CCodeGenErrorManager errors;
    std::unique_ptr<const CCodeGenerator::Template> parsed =
        CCodeGenerator::parseTemplate(file.path(), errors);
    if (parsed == nullptr)
      state.SkipWithError("the template has errors");
    benchmark::DoNotOptimize(parsed);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
  // Time per byte, so that sizes compare directly.
  state.counters["per_byte"] = benchmark::Counter(
      static_cast<double>(file.size()),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ScanAndParse)
    ->Arg(100 * 1000)
    ->Arg(1000 * 1000)
    ->Arg(10 * 1000 * 1000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
