// Times the program's own task reader (host/task/task_file.h) on task files,
// against the floor of bench/floor_reader.cc:
//   orvek-bench-read-task TASK_FILE...
#include <chrono>
#include <cstdio>
#include <memory>

#include "host/task/task_file.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: orvek-bench-read-task TASK_FILE...\n");
    return 2;
  }
  for (int i = 1; i < argc; ++i) {
    try {
      const auto start = std::chrono::steady_clock::now();
      const std::unique_ptr<OrvekHost::TaskFile> task = OrvekHost::TaskFile::read(argv[i]);
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      std::printf("%s: %zu steps in %.3f s\n", argv[i], task->task().steps.size(), seconds);
    } catch (const OrvekHost::TaskFileError& error) {
      std::fprintf(stderr, "%s\n", error.what());
      return 1;
    }
  }
  return 0;
}
