// The language server's answers, each measured from the message handed to
// the server to the last message it sends back: the diagnostics of a
// template of 1 MB after a change, and of a task of 10,000 steps; a
// completion, a hover and a definition in either.  An editor waits for each,
// so each should take less than 50 ms.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/inputs.h"
#include "host/lsp/file_uri.h"
#include "host/lsp/language_server.h"

namespace {

using nlohmann::json;

// A folder with a template file, removed at the end.
class Folder {
 public:
  Folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvek_bench_XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr)
      path_ = pattern;
  }
  ~Folder() { std::filesystem::remove_all(path_); }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// A server with one document open, and the time of its answers.
class OpenDocument {
 public:
  OpenDocument(const std::string& path, std::string text)
      : uri_(OrvekHost::fileUriOf(path)),
        text_(std::move(text)),
        server_([this](const json& message) { last_ = message; }) {
    server_.handle(
        {{"jsonrpc", "2.0"}, {"id", 0}, {"method", "initialize"}, {"params", json::object()}});
    server_.handle({{"jsonrpc", "2.0"},
                    {"method", "textDocument/didOpen"},
                    {"params",
                     {{"textDocument",
                       {{"uri", uri_}, {"languageId", "c"}, {"version", 1}, {"text", text_}}}}}});
  }

  const std::string& text() const { return text_; }

  // The editor's whole text again, as after a keystroke.
  void change(int version) {
    server_.handle({{"jsonrpc", "2.0"},
                    {"method", "textDocument/didChange"},
                    {"params",
                     {{"textDocument", {{"uri", uri_}, {"version", version}}},
                      {"contentChanges", {{{"text", text_}}}}}}});
  }
  // A request at the byte offset `offset` of a text of ASCII.
  void ask(const std::string& method, size_t offset) {
    const size_t lineStart = text_.rfind('\n', offset - 1);
    const int line = static_cast<int>(std::count(text_.begin(), text_.begin() + offset, '\n'));
    const int character = static_cast<int>(offset - (lineStart + 1));
    server_.handle({{"jsonrpc", "2.0"},
                    {"id", 1},
                    {"method", method},
                    {"params",
                     {{"textDocument", {{"uri", uri_}}},
                      {"position", {{"line", line}, {"character", character}}}}}});
  }
  // The last message the server sent.
  const json& last() const { return last_; }

 private:
  std::string uri_;
  std::string text_;
  json last_;
  OrvekHost::LanguageServer server_;
};

constexpr size_t kTemplateBytes = 1000 * 1000;
constexpr size_t kTaskSteps = 10 * 1000;

void BM_TemplateChanged(benchmark::State& state) {
  const Folder folder;
  OpenDocument document(folder.file("template.c"), orvek_bench::templateOfSize(kTemplateBytes));
  int version = 1;
  for (auto _ : state)
    document.change(++version);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document.text().size()));
}
BENCHMARK(BM_TemplateChanged)->Unit(benchmark::kMillisecond);

// Requests in the middle of the template: a completion of ARRAY_SIZE's value,
// a hover on a parameter's use, a definition from a SIZE_PARAM value.
void BM_TemplateRequest(benchmark::State& state, const char* method, const char* marker,
                        size_t into) {
  const Folder folder;
  OpenDocument document(folder.file("template.c"), orvek_bench::templateOfSize(kTemplateBytes));
  const size_t offset = document.text().find(marker, document.text().size() / 2) + into;
  document.ask(method, offset);
  if (document.last()["result"].empty())
    state.SkipWithError("no answer");
  for (auto _ : state)
    document.ask(method, offset);
}
BENCHMARK_CAPTURE(BM_TemplateRequest, Completion, "textDocument/completion", "ARRAY_SIZE = \"64\"",
                  14)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TemplateRequest, Hover, "textDocument/hover", "* weight", 4)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TemplateRequest, Definition, "textDocument/definition",
                  "SIZE_PARAM = \"count\"", 15)
    ->Unit(benchmark::kMillisecond);

void BM_TaskChanged(benchmark::State& state) {
  const Folder folder;
  std::ofstream(folder.file("template.c"), std::ios::binary) << orvek_bench::realisticTemplate(100);
  OpenDocument document(folder.file("task.json"),
                        orvek_bench::realisticTask(kTaskSteps, "template.c"));
  int version = 1;
  document.change(++version);
  if (document.last()["params"]["diagnostics"].size() != 0)
    state.SkipWithError("the task has findings");
  for (auto _ : state)
    document.change(++version);
}
BENCHMARK(BM_TaskChanged)->Unit(benchmark::kMillisecond);

// Requests at the last step: a completion of its function, a hover on it,
// the definition of it.
void BM_TaskRequest(benchmark::State& state, const char* method) {
  const Folder folder;
  std::ofstream(folder.file("template.c"), std::ios::binary) << orvek_bench::realisticTemplate(100);
  OpenDocument document(folder.file("task.json"),
                        orvek_bench::realisticTask(kTaskSteps, "template.c"));
  const size_t offset = document.text().rfind("\"function\": \"") + 14;
  document.ask(method, offset);
  if (document.last()["result"].empty())
    state.SkipWithError("no answer");
  for (auto _ : state)
    document.ask(method, offset);
}
BENCHMARK_CAPTURE(BM_TaskRequest, Completion, "textDocument/completion")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TaskRequest, Hover, "textDocument/hover")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TaskRequest, Definition, "textDocument/definition")
    ->Unit(benchmark::kMillisecond);

}  // namespace
