// The checks that every generate runs before the module sees a task: its
// texts, the task against the template of its first step (with the names the
// check predicts), and where the run would write.  A fuzzed task file in a
// folder that holds every template the seed tasks name.  Errors are
// findings of the task, not of the target: only a crash, a leak, a hang or
// an exception other than the task file's own are.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "frontend/error_manager.h"
#include "frontend/parse_template.h"
#include "fuzz/fuzz_world.h"
#include "host/check/task_check.h"
#include "host/check/task_texts.h"
#include "host/check/write_targets.h"
#include "host/task/task_file.h"
#include "model/name_conversion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const orvek_fuzz::ScratchFolder folder;
  static const bool copied = (orvek_fuzz::copyTemplates(folder), true);
  static_cast<void>(copied);
  const orvek_fuzz::Input input(data, size);
  const std::string taskPath = folder.file("task.json");
  std::unique_ptr<OrvekHost::TaskFile> task;
  try {
    task = OrvekHost::TaskFile::fromText(input.text, taskPath);
  } catch (const OrvekHost::TaskFileError&) {
    return 0;
  }
  std::ostringstream diagnostics;
  CCodeGenerator::DiagnosticCollector texts;
  OrvekHost::checkTaskTexts(*task, taskPath, !input.has("o"), texts);
  OrvekHost::checkTask(*task, taskPath, diagnostics);
  if (!task->task().steps.empty()) {
    std::string templatePath;
    CCodeGenerator::NameConversion().pathFromUtf8(
        task->task().templatePathOf(task->task().steps[0]), templatePath);
    CCodeGenerator::CCodeGenErrorManager errors;
    if (const std::unique_ptr<const CCodeGenerator::Template> parsed =
            CCodeGenerator::parseTemplate(templatePath, errors))
      OrvekHost::predictNames(*task, *parsed);
  }
  OrvekHost::WriteTargets targets;
  targets.taskFileName = taskPath;
  if (task->outputPath() && !input.has("o")) {
    targets.sourcePath = *task->outputPath() + ".c";
    targets.headerPath = *task->outputPath() + ".h";
    targets.fromTaskOutput = true;
  } else {
    targets.sourcePath = folder.file(input.has("input") ? "daq.c" : "out.c");
    targets.headerPath = folder.file(input.has("input") ? "daq.h" : "out.h");
  }
  if (input.has("depfile"))
    targets.dependencyFile = folder.file(input.has("input") ? "task.json" : "out.d");
  targets.force = input.has("force");
  OrvekHost::checkWriteTargets(*task, targets, diagnostics);
  return 0;
}
