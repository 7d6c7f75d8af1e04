// A whole generate command in process, through the module loaded with
// dlopen as the program loads it, into a scratch folder: the checks, the
// generation, the replacement of the files under their lock, --check with
// --diff, and the dependency file.  The input is a task file; the words of
// its trailer ("\n#check diff") choose the options and what the folder holds
// before the run.  A failing run is a finding of the task, not of the
// target.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "fuzz/fuzz_world.h"
#include "host/commands/generate_command.h"
#include "host/module/module_host.h"

namespace {

const OrvekHost::ModuleHost& moduleHost() {
  static const std::unique_ptr<OrvekHost::ModuleHost> host =
      OrvekHost::ModuleHost::load({ORVEK_MODULE_PATH, "named by the fuzz target"});
  return *host;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const orvek_fuzz::ScratchFolder folder;
  static const bool copied = (orvek_fuzz::copyTemplates(folder), true);
  static_cast<void>(copied);
  static const orvek_fuzz::QuietStreams quiet;
  const orvek_fuzz::Input input(data, size);
  folder.write("task.json", input.text);
  // What an earlier run, or the user, left where the files go.
  std::error_code ignored;
  for (const char* name : {"out.c", "out.h", "out.d"})
    std::filesystem::remove(folder.file(name), ignored);
  if (input.has("mine"))
    folder.write("out.c", "int mine;\n");
  if (input.has("old"))
    folder.write("out.h",
                 "//**************************************************************"
                 "************\n// old\n");
  if (input.has("rule"))
    folder.write("out.d", "out.c out.h: task.json\n");
  if (input.has("orphan"))
    folder.write(".out.c.AbCdEf", "left by a killed run");

  OrvekHost::GenerateSettings settings;
  settings.taskPath = folder.file("task.json");
  settings.outputGiven = !input.has("output");
  settings.outputPath = folder.file(input.has("input") ? "daq" : "out");
  settings.bareLineFeeds = input.has("lf");
  settings.example = input.has("example");
  settings.check = input.has("check");
  settings.diff = settings.check && input.has("diff");
  settings.dependencyFileGiven = !settings.check && input.has("depfile");
  settings.dependencyFilePath = folder.file(input.has("input") ? "task.json" : "out.d");
  settings.force = input.has("force");
  OrvekHost::runGenerate(settings, moduleHost());
  return 0;
}
