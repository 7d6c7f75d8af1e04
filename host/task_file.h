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

// Where the records of a task's request stand in its file, as JSON paths
// ("steps[0].values.gain"), in the order of the request's records, so that
// messages about a record can name its place.  A plain record that the
// reader fills as it goes.
struct TaskPlaces {
  struct Value {
    // The parameter's name and its value: both "steps[0].values.gain" in the
    // object form, "steps[0].values[1].parameter" and
    // "steps[0].values[1].value" in the array form.
    std::string parameter;
    std::string value;
    bool operator==(const Value&) const = default;
  };
  struct Link {
    std::string link;  // "steps[1].links[0]"
    std::string parameter;
    std::string fromStep;
    std::string from;
    bool operator==(const Link&) const = default;
  };
  struct Step {
    std::string step;  // "steps[0]"
    std::string templatePath;
    std::string function;
    std::vector<Value> values;
    std::vector<Link> links;
  };
  struct Binding {
    std::string entry;  // "inputs[0]"
    std::string name;
    std::string step;
    std::string parameter;
    bool operator==(const Binding&) const = default;
  };

  std::vector<Step> steps;
  std::vector<Binding> inputs;
  std::vector<Binding> outputs;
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

 private:
  friend class TaskFileReader;
  TaskFile() = default;

  // Reads the task in `text`, which is followed in memory by the padding
  // that the JSON reader needs (host/json_text.h).
  static std::unique_ptr<TaskFile> readText(std::string_view text, const std::string& path);

  // Stable addresses for what the request records point at.
  const char16_t* keep(std::u16string text);

  std::optional<std::u16string> taskName_;
  std::optional<std::u16string> functionName_;
  std::optional<std::u16string> preamble_;
  std::optional<std::u16string> outputPath_;
  TaskPlaces places_;

  std::deque<std::u16string> strings_;
  std::deque<VARIANT> values_;  // each cleared by the destructor
  // The values and links of all steps, each step's in one run.
  std::vector<CodeGenRequestValue> stepValues_;
  std::vector<CodeGenRequestLink> stepLinks_;
  std::vector<CodeGenRequestStep> steps_;
  std::vector<CodeGenRequestBinding> inputs_;
  std::vector<CodeGenRequestBinding> outputs_;
  CodeGenRequest request_{};
};

}  // namespace OrvekHost
