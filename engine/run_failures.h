// How a run fails: the status it ends with and the cause, in plain words,
// that the host is told.  Every cause that names a place of the task says it
// the same way.
#pragma once

#include <cstddef>
#include <string>

#include "engine/generation_plan.h"
#include "engine/task.h"
#include "model/template.h"

namespace CCodeGenerator {

// Ends the run with E_FAIL and `cause`.
[[noreturn]] void failRun(const std::string& cause);

// `text` between double quotes.
std::string quoted(const std::string& text);

// What a step index is measured against: "the task's steps are numbered 0
// to 4", or "the task has no steps".
std::string stepRangeText(size_t stepCount);

// Why a step's template function cannot be found: `step 3 names the template
// function "PidRn", which pid.c does not define; did you mean "PidRun"?`, the
// suggestion being the closest template function of `parser`'s file.  The
// name is shown as `shownName` and compared as `name`.
std::string undefinedTemplateFunctionCause(const Template& templateFile, size_t stepIndex,
                                           const std::string& shownName, const std::string& name,
                                           const std::string& fileName);

// Why a run cannot use a function input or output (`isOutput`): its step
// does not exist, or its step's function has no parameter of its name.
std::string entryFailureCause(const GenerationPlan& plan, const Task& task,
                              const PlannedEntry& entry, bool isOutput);

// Why the generated function cannot have the name a fatal note of its
// inputs, outputs or name is about; the entry is called `shownName` and the
// function `shownFunctionName`, as the caller shows them.
std::string nameNoteCause(const Template& templateFile, const GenerationPlan& plan,
                          const PlanNote& note, const std::string& shownName,
                          const std::string& shownFunctionName);

// Why a run ends at a fatal note of its plan.
std::string planFailureCause(const Template& templateFile, const GenerationPlan& plan,
                             const Task& task, const PlanNote& note,
                             const std::string& functionName = "");

}  // namespace CCodeGenerator
