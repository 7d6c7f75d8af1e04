// A whole generation in memory, through a code target, of a fuzzed task
// against the bundled templates (examples/daq, where the seed tasks name
// them).  A run may fail with a status or the template's exception; it may
// not crash, leak or hang.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "host/module/module_request.h"
#include "host/task/task_file.h"
#include "plugin/generate_code.h"
#include "plugin/test_host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Tasks name their templates relative to their own folder.
  static const std::string taskPath = std::string(ORVEK_SOURCE_DIR) + "/examples/daq/fuzz.json";
  std::unique_ptr<OrvekHost::TaskFile> task;
  try {
    task = OrvekHost::TaskFile::fromText(std::string(reinterpret_cast<const char*>(data), size),
                                         taskPath);
  } catch (const OrvekHost::TaskFileError&) {
    return 0;
  }
  orvek_testing::TestCodeTarget target;
  try {
    const OrvekHost::ModuleRequest request(task->task());
    CCodeGenerator::generateCode(&request.request(), target.unknown());
  } catch (const std::exception&) {
    // The template's own exception passes on; any other would be a finding.
  }
  return 0;
}
