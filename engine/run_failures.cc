#include "engine/run_failures.h"

#include <vector>

#include "model/directive.h"
#include "model/spelling_suggestion.h"
#include "model/run_failure.h"
#include "platform/text/shortened.h"

namespace CCodeGenerator {

void failRun(const std::string& cause) {
  throw RunFailure(E_FAIL, cause);
}

std::string quoted(const std::string& text) {
  return "\"" + shortenedForMessage(text) + "\"";
}

std::string stepRangeText(size_t stepCount) {
  // Without this case, `stepCount - 1` would wrap round to the largest size_t.
  if (stepCount == 0)
    return "the task has no steps";
  return "the task's steps are numbered 0 to " + std::to_string(stepCount - 1);
}

std::string undefinedTemplateFunctionCause(const Template& templateFile, size_t stepIndex,
                                           const std::string& shownName, const std::string& name,
                                           const std::string& fileName) {
  std::vector<std::string> defined;
  for (const TemplateFunction* function : templateFile.templateFunctions()) {
    defined.push_back(function->getName());
  }
  std::string cause = "step " + std::to_string(stepIndex) + " names the template function " +
                      quoted(shownName) + ", which " + fileName + " does not define";
  if (const auto suggestion = closestName(name, defined))
    cause += "; did you mean " + quoted(*suggestion) + "?";
  return cause;
}

std::string entryFailureCause(const GenerationPlan& plan, const Task& task,
                              const PlannedEntry& entry, bool isOutput) {
  const std::string what = std::string("the function ") + (isOutput ? "output " : "input ") +
                           quoted(std::string(entry.name));
  const size_t stepCount = plan.steps.size();
  if (entry.step >= stepCount) {
    return what + " names step " + std::to_string(entry.step) + ", but " +
           stepRangeText(stepCount);
  }
  const std::string function(task.name(task.steps[entry.step].function));
  if (entry.parameterName.empty()) {
    return what + " of step " + std::to_string(entry.step) +
           " stands for no parameter of the template function " + quoted(function);
  }
  return what + " stands for the parameter " + quoted(std::string(entry.parameterName)) +
         " of step " + std::to_string(entry.step) + ", which the template function " +
         quoted(function) + " does not have";
}

std::string nameNoteCause(const Template& templateFile, const GenerationPlan& plan,
                          const PlanNote& note, const std::string& shownName,
                          const std::string& shownFunctionName) {
  const std::vector<PlannedEntry>& entries = note.isOutput ? plan.outputs : plan.inputs;
  const std::string what =
      std::string("the function ") + (note.isOutput ? "output " : "input ") + quoted(shownName);
  switch (note.kind) {
    case PlanNote::Kind::kOutputNotOut: {
      const PlannedEntry& entry = entries[note.index];
      return what + " stands for the parameter " + quoted(std::string(entry.parameterName)) +
             " of step " + std::to_string(entry.step) + ", which is not an OUT parameter of " +
             quoted(plan.steps[entry.step].function->getName()) +
             ": only what a step writes can be an output";
    }
    case PlanNote::Kind::kInputNamedLikeErrorVariable:
      return what + " is named like the template's error variable (" + DirectiveKey::kErrorVarName +
             " " + quoted(std::string(plan.errorVariable)) +
             "), which the generated function declares itself";
    case PlanNote::Kind::kEntryNamedLikeMacro:
      return what + " is named like the macro " + std::string(entries[note.index].name) +
             " that the template defines, which would replace the parameter's name";
    case PlanNote::Kind::kEntryNamedLikeKeyword:
      return what +
             " is named like a keyword of C or C++, which no parameter of the generated "
             "function can be named";
    case PlanNote::Kind::kEntryNamedLikeFunction: {
      const std::string_view name = entries[note.index].name;
      return what + " is named like the " +
             (templateFile.templateFunction(name) != nullptr ? "template" : "utility") +
             " function " + std::string(name) + " of " + templateFile.path() +
             ", which a parameter of that name would hide in the generated function";
    }
    case PlanNote::Kind::kFunctionNameTaken: {
      const std::string name = quoted(shownFunctionName);
      for (const TemplateFunction* function : templateFile.templateFunctions()) {
        if (function->getName() == shownFunctionName)
          return "the generated function's name " + name + " is that of a template function of " +
                 templateFile.path();
      }
      for (const Function* function : templateFile.utilityFunctions()) {
        if (function->getName() == shownFunctionName)
          return "the generated function's name " + name + " is that of a utility function of " +
                 templateFile.path();
      }
      return "the generated function's name " + name + " is that of a macro that " +
             templateFile.path() + " defines";
    }
    default:
      return "";
  }
}

std::string planFailureCause(const Template& templateFile, const GenerationPlan& plan,
                             const Task& task, const PlanNote& note,
                             const std::string& functionName) {
  const std::vector<PlannedEntry>& entries = note.isOutput ? plan.outputs : plan.inputs;
  switch (note.kind) {
    case PlanNote::Kind::kUndefinedFunction: {
      const std::string name(task.name(task.steps[note.step].function));
      return undefinedTemplateFunctionCause(templateFile, note.step, name, name,
                                            templateFile.path());
    }
    case PlanNote::Kind::kLinkFromNoStep: {
      const TaskStep& step = task.steps[note.step];
      const TaskLink& link = task.linksOf(step)[note.index];
      return "step " + std::to_string(note.step) + " links its parameter " +
             quoted(std::string(task.name(link.parameter))) + " of " +
             quoted(std::string(task.name(step.function))) + " to step " +
             std::to_string(link.fromStep) + ", but " + stepRangeText(task.steps.size());
    }
    case PlanNote::Kind::kEntryNamesNoStep:
    case PlanNote::Kind::kEntryNamesNoParameter:
      return entryFailureCause(plan, task, entries[note.index], note.isOutput);
    case PlanNote::Kind::kSizeParamLoop:
      return "the SIZE_PARAM directives of the template function " +
             quoted(plan.steps[note.step].function->getName()) + " name each other in a loop";
    case PlanNote::Kind::kOutputNotOut:
    case PlanNote::Kind::kInputNamedLikeErrorVariable:
    case PlanNote::Kind::kEntryNamedLikeMacro:
    case PlanNote::Kind::kEntryNamedLikeKeyword:
    case PlanNote::Kind::kEntryNamedLikeFunction:
      return nameNoteCause(templateFile, plan, note, std::string(entries[note.index].name),
                           functionName);
    case PlanNote::Kind::kFunctionNameTaken:
      return nameNoteCause(templateFile, plan, note, "", functionName);
    default:
      return "";
  }
}

}  // namespace CCodeGenerator
