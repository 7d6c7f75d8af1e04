// One generation run: a task in, the texts of a C source file and a header
// out, handed to a receiver or written to their files.
#pragma once

#include <string>
#include <vector>

#include "engine/output_files.h"
#include "engine/source_map.h"
#include "engine/task.h"
#include "platform/hresult.h"

namespace CCodeGenerator {

// What a run is asked to do besides the task: the names and the preamble of
// what it writes, and where the texts go.  Texts are 8-bit, as the task's.
struct GenerationSettings {
  std::string taskName;
  std::string functionName;
  std::string filePreamble;
  // The texts go to `receiver` when there is one, else to these files.
  TextReceiver* receiver = nullptr;
  std::string sourcePath;
  std::string headerPath;
  LineEnding lineEnding = LineEnding::CrLf;
  // Whether the run makes the source map: the origin of each line of the
  // source, handed over with the texts.
  bool sourceMap = false;
  // When not empty, the source carries `#line` markers into the template
  // and back to its own lines, which this names (the source file as a
  // compiler will see it).
  std::string lineMarkersName;
};

struct GenerationResult {
  // S_OK, E_FAIL for a template, task or value that cannot be generated,
  // E_ACCESSDENIED for a file that cannot be written.
  HRESULT status = S_OK;
  // Why the run failed, in plain words; for a template with errors, the
  // front end's report.
  std::string cause;
  // A template with errors: the front end's exception text, as its
  // exception gives it.
  bool templateError = false;
  std::string templateErrorText;
  // The files written, the source first; none with a receiver.  Those among
  // them that already held what was written, and were left as they were.
  std::vector<std::string> writtenFiles;
  std::vector<std::string> unchangedFiles;
  // The source map, when the settings asked for it.
  SourceMap sourceMap;
};

// Reads the template of the first step, plans the task against it, writes
// the texts and hands them over.  A task without steps generates nothing.
// Failures come back in the result; only running out of memory (and other
// failures that are no run's) leaves as an exception.
GenerationResult generate(const Task& task, const GenerationSettings& settings);

}  // namespace CCodeGenerator
