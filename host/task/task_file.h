// A task file: the steps of one task, the generated function's inputs and
// outputs, and the names and output path of what is generated, read from JSON
// into the generation request that the engine takes.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/variant.h"
#include "plugin/code_gen_request.h"

namespace OrvekHost {

// A task file that cannot be read or does not fit the format.  The message
// names the file and the place: "task.json:3:7: syntax error ..." for text
// that is not JSON, "task.json: steps[0].values.data[1]: ..." for JSON that
// does not describe a task.
class TaskFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The names that a task's records point at (functions, parameters, inputs
// and outputs), each text once, in blocks that go all at once.  Each name is
// kept as the UTF-16 text the request carries, with the file's own UTF-8
// spelling beside it, which the places of values show.
class KeptNames {
 public:
  KeptNames() = default;
  KeptNames(const KeptNames&) = delete;
  KeptNames& operator=(const KeptNames&) = delete;

  // Keeps the name that the file writes `text`; the result stays while this
  // object lives.
  const char16_t* add(std::string_view text);

  // Of a name kept by add(): the file's spelling, and whether it is made of
  // ASCII letters, digits and '_' alone and does not start with a digit.
  static std::string_view spelling(const char16_t* name);
  static bool isAsciiIdentifier(const char16_t* name);

 private:
  // Before each name, two 32-bit words: its length in UTF-16 units, and the
  // length of its spelling shifted left once, with the identifier bit.
  static constexpr size_t kHeader = 4;
  static constexpr size_t kBlock = 32768;  // char16_t units

  std::vector<std::unique_ptr<char16_t[]>> blocks_;
  size_t used_ = 0;
  size_t capacity_ = 0;
};

// Where the records of a task's request stand in its file, as JSON paths
// ("steps[0].values.gain"), for messages about a record.  The paths are
// written only when asked for: a step's place and those of its values, links
// and members follow from the record's position in the request, so the
// reader keeps only what the request does not tell, which is whether a
// step's values are an object or an array, and the names as the file
// writes them.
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
  explicit TaskPlaces(const CodeGenRequest& request) : request_(request) {}

  std::string valuePlace(size_t s, size_t i, const char* member) const;

  const CodeGenRequest& request_;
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

  ~TaskFile();
  TaskFile(const TaskFile&) = delete;
  TaskFile& operator=(const TaskFile&) = delete;

  // The request records; valid while this object lives.
  const CodeGenRequest* request() const { return &request_; }

  // The task's `taskName`, `functionName` and `preamble`, absent when the
  // file leaves them out.
  const std::optional<std::u16string>& taskName() const { return taskName_; }
  const std::optional<std::u16string>& functionName() const { return functionName_; }
  const std::optional<std::u16string>& preamble() const { return preamble_; }
  // The task's `output` joined to the task file's folder; absent when the
  // file names no output or an empty one.
  const std::optional<std::u16string>& outputPath() const { return outputPath_; }
  // The places of the request's records in the file.
  const TaskPlaces& places() const { return places_; }
  // The names that the request's records point at (functions, parameters,
  // inputs and outputs) are KeptNames, each text once: records naming the
  // same text share it.  These are those that are not ASCII identifiers.
  const std::vector<const char16_t*>& otherNames() const { return otherNames_; }

 private:
  friend class TaskFileReader;
  TaskFile() : places_(request_) {}

  // Reads the task in `text`, which is followed in memory by the padding
  // that the JSON reader needs (host/task/json_text.h).
  static std::unique_ptr<TaskFile> readText(std::string_view text, const std::string& path);

  // Stable addresses for what the request records point at.
  const char16_t* keep(std::u16string text);

  std::optional<std::u16string> taskName_;
  std::optional<std::u16string> functionName_;
  std::optional<std::u16string> preamble_;
  std::optional<std::u16string> outputPath_;

  std::deque<std::u16string> strings_;  // the template paths
  KeptNames names_;
  std::vector<const char16_t*> otherNames_;
  // The values and links of all steps, each step's in one run; the value
  // records' VARIANTs at the same positions, cleared by the destructor.
  std::vector<CodeGenRequestValue> stepValues_;
  std::vector<VARIANT> values_;
  std::vector<CodeGenRequestLink> stepLinks_;
  std::vector<CodeGenRequestStep> steps_;
  std::vector<CodeGenRequestBinding> inputs_;
  std::vector<CodeGenRequestBinding> outputs_;
  CodeGenRequest request_{};
  TaskPlaces places_;
};

}  // namespace OrvekHost
