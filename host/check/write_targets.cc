#include "host/check/write_targets.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <ostream>
#include <system_error>
#include <vector>

#include "engine/file_replacement.h"
#include "engine/generation_inputs.h"
#include "engine/output_files.h"
#include "frontend/error_manager.h"
#include "frontend/parse_template.h"
#include "host/commands/dependency_file.h"
#include "host/task/json_place.h"
#include "host/task/task_file.h"
#include "model/name_conversion.h"
#include "platform/text/shortened.h"

namespace OrvekHost {
namespace {

using CCodeGenerator::ProtectedFile;
using CCodeGenerator::ReplacementFailure;
using CCodeGenerator::ReplacementPolicy;

constexpr const char* kWriteElsewhere =
    "; a task writes only inside its own folder (give -o PATH to write elsewhere)";

bool exists(const std::string& path) {
  struct stat status {};
  return !path.empty() && ::stat(path.c_str(), &status) == 0;
}

// The files the run reads: the task file, and the engine's inputs of its
// first step's template, which is parsed only when a path it writes exists
// already (a header it includes exists, so only an existing path can be
// one).
std::vector<ProtectedFile> runInputs(const TaskFile& task, const WriteTargets& targets) {
  std::vector<ProtectedFile> inputs = {
      {targets.taskFileName, "the task file '" + targets.taskFileName + "', which the run reads"}};
  if (task.task().steps.empty())
    return inputs;
  std::string templatePath;
  CCodeGenerator::NameConversion().pathFromUtf8(task.task().templatePathOf(task.task().steps[0]),
                                                templatePath);
  std::unique_ptr<const CCodeGenerator::Template> parsed;
  if (exists(targets.sourcePath) || exists(targets.headerPath) ||
      (targets.dependencyFile && exists(*targets.dependencyFile))) {
    CCodeGenerator::CCodeGenErrorManager errors;
    parsed = CCodeGenerator::parseTemplate(templatePath, errors);
  }
  for (ProtectedFile& input : CCodeGenerator::generationInputs(parsed.get(), templatePath))
    inputs.push_back(std::move(input));
  return inputs;
}

class TargetCheck {
 public:
  TargetCheck(const TaskFile& task, const WriteTargets& targets, std::ostream& diagnostics)
      : task_(task), targets_(targets), diagnostics_(diagnostics) {}

  bool run() {
    if (targets_.fromTaskOutput && !outputStaysInTaskFolder())
      return false;
    if (!targets_.writes)
      return true;
    const std::vector<ProtectedFile> inputs = runInputs(task_, targets_);
    if (!targets_.sourcePath.empty() && !checkOutputs(inputs))
      return false;
    return !targets_.dependencyFile || checkDependencyFile(inputs);
  }

 private:
  void error(const std::string& line) { diagnostics_ << "orvek-codegen: error: " << line << "\n"; }
  void outputError(const std::string& message) {
    error(placeMessage(targets_.taskFileName, "output", message + kWriteElsewhere));
  }

  // The task's output, as the file writes it and through the links that the
  // source or the header finally name.
  bool outputStaysInTaskFolder() {
    const std::string& text = task_.outputText().value_or("");
    const std::string shown = "\"" + CCodeGenerator::shortenedForMessage(text) + "\"";
    if (!text.empty() && text[0] == '/') {
      outputError(shown + " is an absolute path");
      return false;
    }
    const std::filesystem::path tidy = std::filesystem::path(text).lexically_normal();
    if (!tidy.empty() && *tidy.begin() == "..") {
      outputError(shown + " leads out of the task file's folder");
      return false;
    }
    std::error_code error;
    std::filesystem::path folder = std::filesystem::path(targets_.taskFileName).parent_path();
    const std::filesystem::path root =
        std::filesystem::canonical(folder.empty() ? "." : folder, error);
    if (error)
      return true;  // the task file was read from there; nothing to compare with
    for (const std::string* path : {&targets_.sourcePath, &targets_.headerPath}) {
      // The file that the replacement writes: every link followed, as it
      // follows them, then the folders' own links.
      std::string target;
      if (CCodeGenerator::followLinks(*path, target) != 0)
        continue;
      const std::filesystem::path real =
          std::filesystem::weakly_canonical(std::filesystem::absolute(target, error), error);
      if (error)
        continue;
      const auto [rootEnd, realAt] =
          std::mismatch(root.begin(), root.end(), real.begin(), real.end());
      if (rootEnd != root.end() || realAt == real.end()) {
        outputError(shown + " leads out of the task file's folder: '" + *path +
                    "' is a symbolic link to, or lies in a folder linked to, '" + real.string() +
                    "'");
        return false;
      }
    }
    return true;
  }

  // A refusal of `policy` for one of `paths`, said as a file that cannot be
  // written, with `hint` after it.
  bool refuse(const std::vector<std::string>& paths, const std::vector<const char*>& what,
              const ReplacementPolicy& policy, const char* hint) {
    const std::optional<ReplacementFailure> failure =
        CCodeGenerator::refusedReplacement(paths, policy);
    if (!failure)
      return false;
    error(std::string("cannot write the ") + what[failure->file] + " '" + paths[failure->file] +
          "': " + failure->reason + hint);
    return true;
  }

  bool checkOutputs(const std::vector<ProtectedFile>& inputs) {
    const std::vector<std::string> paths = {targets_.sourcePath, targets_.headerPath};
    const std::vector<const char*> what = {"source file", "header file"};
    ReplacementPolicy inputsOnly;
    inputsOnly.protectedFiles = inputs;
    inputsOnly.replaceLinkedFiles = true;
    if (refuse(paths, what, inputsOnly, ""))
      return false;
    if (targets_.force)
      return true;
    ReplacementPolicy generatedOnly;
    generatedOnly.refusal = CCodeGenerator::notGeneratedReason;
    return !refuse(paths, what, generatedOnly, "; give --force to replace it all the same");
  }

  bool checkDependencyFile(const std::vector<ProtectedFile>& inputs) {
    const std::vector<std::string> paths = {*targets_.dependencyFile};
    const std::vector<const char*> what = {"dependency file"};
    ReplacementPolicy notWritten;
    notWritten.protectedFiles = inputs;
    notWritten.replaceLinkedFiles = true;
    if (!targets_.sourcePath.empty()) {
      notWritten.protectedFiles.push_back(
          {targets_.sourcePath, "the source file that the run writes"});
      notWritten.protectedFiles.push_back(
          {targets_.headerPath, "the header file that the run writes"});
    }
    if (refuse(paths, what, notWritten, ""))
      return false;
    if (targets_.force)
      return true;
    ReplacementPolicy rulesOnly;
    rulesOnly.refusal = notDependencyFileReason;
    return !refuse(paths, what, rulesOnly, "; give --force to replace it all the same");
  }

  const TaskFile& task_;
  const WriteTargets& targets_;
  std::ostream& diagnostics_;
};

}  // namespace

bool checkWriteTargets(const TaskFile& task, const WriteTargets& targets,
                       std::ostream& diagnostics) {
  const bool ok = TargetCheck(task, targets, diagnostics).run();
  diagnostics << std::flush;
  return ok;
}

}  // namespace OrvekHost
