// Writes the benchmark inputs to files, for timing the whole program:
//   orvek-bench-inputs chain STEPS TASK_FILE
//   orvek-bench-inputs realistic STEPS DEFINES TASK_FILE
//   orvek-bench-inputs template BYTES TEMPLATE_FILE
// A task file's template goes beside it (chain.c, realistic-DEFINES.c).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "bench/inputs.h"

namespace {

// Binary mode keeps line feeds as they are on every platform. After a failed open the insertion
// writes nothing and the result is false.
bool writeFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary);
  file << text;
  return static_cast<bool>(file);
}

// Reads leading digits only: 12k gives 12, and text without digits gives 0.
size_t number(const char* text) {
  return static_cast<size_t>(std::strtoull(text, nullptr, 10));
}

int usage() {
  std::cerr << "usage: orvek-bench-inputs chain STEPS TASK_FILE\n"
               "       orvek-bench-inputs realistic STEPS DEFINES TASK_FILE\n"
               "       orvek-bench-inputs template BYTES TEMPLATE_FILE\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Without arguments kind is empty, matches no branch and ends in usage(), as does a wrong
  // argument count.
  const std::string kind = argc > 1 ? argv[1] : "";
  if (kind == "chain" && argc == 4) {
    const std::filesystem::path task = argv[3];
    // The template goes first, and a failure there leaves the task unwritten. The task names it
    // without a folder, as the two lie side by side.
    const bool written =
        writeFile(task.parent_path() / "chain.c", orvek_bench::chainTemplate()) &&
        writeFile(task, orvek_bench::chainTask(number(argv[2]), "chain.c"));
    return written ? 0 : 1;
  }
  if (kind == "realistic" && argc == 5) {
    const std::filesystem::path task = argv[4];
    // Uses the argument as typed, so 300 gives realistic-300.c and templates with other counts can
    // share the folder.
    const std::string templateName = "realistic-" + std::string(argv[3]) + ".c";
    const bool written =
        writeFile(task.parent_path() / templateName,
                  orvek_bench::realisticTemplate(number(argv[3]))) &&
        writeFile(task, orvek_bench::realisticTask(number(argv[2]), templateName));
    return written ? 0 : 1;
  }
  if (kind == "template" && argc == 4) {
    return writeFile(argv[3], orvek_bench::templateOfSize(number(argv[2]))) ? 0 : 1;
  }
  return usage();
}
