// Task-file JSON through the host's reader: a valid task or a TaskFileError,
// nothing else.
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/task/task_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    OrvekHost::TaskFile::fromText(text, "/nonexistent/task.json");
  } catch (const OrvekHost::TaskFileError&) {
  }
  return 0;
}
