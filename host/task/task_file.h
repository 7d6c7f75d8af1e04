// A task file: the steps of one task, the generated function's inputs and
// outputs, and the names and output path of what is generated, read from JSON
// into the typed task (engine/task.h).  Every text is UTF-8, as the file
// writes it.  The module's request is made of the task only where the module
// is called (host/module/module_request.h); the task check plans the
// generator's view of it (host/check/generator_view.h).
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/task.h"
#include "platform/variant.h"

namespace OrvekHost {

// A task file that cannot be read or does not fit the format.  The message
// names the file and the place: "task.json:3:7: syntax error ..." for text
// that is not JSON, "task.json: steps[0].values.data[1]: ..." for JSON that
// does not describe a task.
// The place is kept apart from the text as well, for tools that show the
// problem at its place in the file (the language server).
class TaskFileError : public std::runtime_error {
 public:
  // What the message names besides the file: a JSON path in the document
  // ("" for the document itself), or a byte of its text.
  enum class Place { kPath, kText };

  // "task.json: PATH: problem", or "task.json: problem" for an empty path.
  static TaskFileError atPath(const std::string& fileName, const std::string& path,
                              const std::string& problem);
  // "task.json:LINE:COLUMN: problem" for the byte at `offset` of `text`.
  static TaskFileError atText(std::string_view text, size_t offset, const std::string& fileName,
                              const std::string& problem);
  // A message whole, at the document.
  explicit TaskFileError(const std::string& message)
      : std::runtime_error(message), problem_(message) {}

  Place place() const { return place_; }
  const std::string& jsonPath() const { return jsonPath_; }  // for kPath
  size_t offset() const { return offset_; }                  // for kText
  // The message without the file and the place.
  const std::string& problem() const { return problem_; }

 private:
  TaskFileError(const std::string& message, Place place, std::string jsonPath, size_t offset,
                std::string problem)
      : std::runtime_error(message),
        place_(place),
        jsonPath_(std::move(jsonPath)),
        offset_(offset),
        problem_(std::move(problem)) {}

  Place place_ = Place::kPath;
  std::string jsonPath_;
  size_t offset_ = 0;
  std::string problem_;
};

// Where the records of a task stand in its file, as JSON paths
// ("steps[0].values.gain"), for messages about a record.  The paths are
// written only when asked for: a step's place and those of its values, links
// and members follow from the record's position in the task, so the reader
// keeps only what the task does not tell, which is whether a step's values
// are an object or an array.
class TaskPlaces {
 public:
  enum class LinkPart { link, parameter, fromStep, from };
  enum class EntryPart { entry, name, step, parameter };

  // "steps[0]", "steps[0].template", "steps[0].function".
  std::string step(size_t s) const;
  std::string stepTemplate(size_t s) const;
  std::string stepFunction(size_t s) const;
  // The parameter's name and the value of the i-th value of step s: both
  // "steps[0].values.gain" in the object form, "steps[0].values[1].parameter"
  // and "steps[0].values[1].value" in the array form.
  std::string valueParameter(size_t s, size_t i) const;
  std::string value(size_t s, size_t i) const;
  // "steps[1].links[0]", "steps[1].links[0].parameter", ...
  std::string link(size_t s, size_t j, LinkPart part) const;
  // "inputs[0]", "inputs[0].name", ... and the same for the outputs.
  std::string input(size_t k, EntryPart part) const;
  std::string output(size_t k, EntryPart part) const;

 private:
  friend class TaskFile;
  friend class TaskFileReader;
  explicit TaskPlaces(const CCodeGenerator::Task& task) : task_(task) {}

  std::string valuePlace(size_t s, size_t i, const char* member) const;

  const CCodeGenerator::Task& task_;
  // The steps whose values are an array of entries, in ascending order.
  std::vector<uint32_t> valueArraySteps_;
};

class TaskFile {
 public:
  // Reads and checks the task file at `path`; TaskFileError when it cannot.
  static std::unique_ptr<TaskFile> read(const std::string& path);
  // The same for the text of a file; `path` names it in messages and its
  // folder is where relative template and output paths start.
  static std::unique_ptr<TaskFile> fromText(const std::string& text, const std::string& path);

  // A template or output path of the task file at `taskFilePath` as the
  // task names it: a relative one joined to the task file's folder and
  // tidied, as task().templatePaths and outputPath() hold them.
  static std::string pathInTaskFolder(const std::string& taskFilePath, std::string_view path);

  ~TaskFile();
  TaskFile(const TaskFile&) = delete;
  TaskFile& operator=(const TaskFile&) = delete;

  // The task; valid while this object lives.  Its names are the file's
  // texts, each distinct text once, which records naming the same text
  // share; its template paths are the steps' `template` joined to the task
  // file's folder (see outputPath), one for each distinct text the file
  // writes.  The values are VARIANTs that this object owns.
  const CCodeGenerator::Task& task() const { return task_; }

  // The task's `taskName`, `functionName` and `preamble`, absent when the
  // file leaves them out.
  const std::optional<std::string>& taskName() const { return taskName_; }
  const std::optional<std::string>& functionName() const { return functionName_; }
  const std::optional<std::string>& preamble() const { return preamble_; }
  // The task's `output` joined to the task file's folder and tidied
  // ("tasks/../out/x.c" becomes "out/x.c"); absent when the file names no
  // output or an empty one.  The folder is the task file's path as given,
  // 8-bit text of the LC_CTYPE locale current when the file is read, which
  // is made UTF-8 as narrowToUtf16 reads it: a byte that forms no character
  // becomes '?'.
  const std::optional<std::string>& outputPath() const { return outputPath_; }
  // The task's `output` as the file writes it; absent as outputPath is.
  const std::optional<std::string>& outputText() const { return outputText_; }
  // The places of the task's records in the file.
  const TaskPlaces& places() const { return places_; }

 private:
  friend class TaskFileReader;
  TaskFile() : places_(task_) {}

  // Reads the task in `text`, which is followed in memory by the padding
  // that the JSON reader needs (host/task/json_text.h).
  static std::unique_ptr<TaskFile> readText(std::string_view text, const std::string& path);

  // All in UTF-8.
  std::optional<std::string> taskName_;
  std::optional<std::string> functionName_;
  std::optional<std::string> preamble_;
  std::optional<std::string> outputPath_;
  std::optional<std::string> outputText_;

  CCodeGenerator::Task task_;
  // The VARIANTs that the task's values point at, at the same positions,
  // cleared by the destructor.
  std::vector<VARIANT> values_;
  TaskPlaces places_;
};

}  // namespace OrvekHost
