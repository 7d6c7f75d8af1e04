// The program's own checks of a task against the template of its first step,
// made before the code generator sees the task: mistakes that the generator
// would pass over silently, or report without a place in the task file.  An
// error stops the run; a warning is printed and generation goes on.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frontend/diagnostic_record.h"

namespace CCodeGenerator {
class CCodeGenErrorManager;
class Template;
}  // namespace CCodeGenerator

namespace OrvekHost {

class TaskFile;

// Each check adds its records to `out`, at their JSON places in the task
// file that `taskFileName` names.

// The first step's template file, which the generator parses: it must be
// readable.
void checkTemplateFiles(const TaskFile& task, const std::string& taskFileName,
                        CCodeGenerator::DiagnosticCollector& out);

// The task against `templateFile`, the first step's template; other steps
// must name the same file, since the generator takes every step from it.
// Only the errors when there are any: the warnings are about a task that can
// be generated.
void checkTaskAgainstTemplate(const TaskFile& task, const CCodeGenerator::Template& templateFile,
                              const std::string& taskFileName,
                              CCodeGenerator::DiagnosticCollector& out);

// The names that the check's warnings about names read from the plan of the
// task, all of them, for comparing with the code that is generated.
struct PredictedParameter {
  std::string name;  // the template's
  // The variable passed for it: its own, the function input's, or the one
  // it updates or takes its size from; empty for a literal, and for an
  // input fed by a link, which passes what feeds it.
  std::string variable;
  bool unset = false;  // `variable` is a name that nothing gives a value
};
struct PredictedStep {
  std::string function;  // the template function
  bool isInline = false;
  std::vector<PredictedParameter> parameters;  // in the order of the function's
};
struct NamePredictions {
  std::vector<PredictedStep> steps;
  // The generated function's outputs in the order it declares them, the
  // size entries among them.
  std::vector<std::string> outputs;
};

// The names predicted for the task, whichever warnings it gets: nothing
// when it has no steps, or errors that the check reports.  `templateFile`
// as for checkTaskAgainstTemplate.
std::optional<NamePredictions> predictNames(const TaskFile& task,
                                            const CCodeGenerator::Template& templateFile);

// What the checks found before anything is generated.
enum class TaskCheckOutcome { kPasses, kTaskErrors, kTemplateErrors };

// Reads the first step's template for the checks, its diagnostics going to
// `sink`: parseTemplate reads the file, and an editor's server may hand over
// the text it holds instead.  Null when the template has errors.
using TemplateReader = std::function<std::unique_ptr<const CCodeGenerator::Template>(
    const std::string& path, CCodeGenerator::CCodeGenErrorManager& sink)>;

// What every check in turn found, in `out`: the template's warnings, then the
// task's findings.  A first template that has errors of its own gives them
// as `check --format=gcc` gives them, and the task is not checked against it.
TaskCheckOutcome checkTaskRecords(const TaskFile& task, const std::string& taskFileName,
                                  const TemplateReader& readTemplate,
                                  CCodeGenerator::DiagnosticCollector& out);

// Every check in turn on the files, printing on `diagnostics` what they
// found.
TaskCheckOutcome checkTask(const TaskFile& task, const std::string& taskFileName,
                           std::ostream& diagnostics);

}  // namespace OrvekHost
