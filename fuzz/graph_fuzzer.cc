// A fuzzed task file drawn as the graph command draws it: the DOT text of
// its steps, links, inputs and outputs.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "host/commands/task_graph.h"
#include "host/task/task_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<OrvekHost::TaskFile> task;
  try {
    task = OrvekHost::TaskFile::fromText(std::string(reinterpret_cast<const char*>(data), size),
                                         "/nonexistent/task.json");
  } catch (const OrvekHost::TaskFileError&) {
    return 0;
  }
  const std::string dot = OrvekHost::taskGraphDot(*task);
  static_cast<void>(dot);
  return 0;
}
