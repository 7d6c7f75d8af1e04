#include "engine/run_failures.h"

#include <vector>

#include "model/spelling_suggestion.h"
#include "model/status_exception.h"

namespace CCodeGenerator {

void failRun(const std::string& cause) {
  throw StatusException(E_FAIL, cause);
}

std::string quoted(const std::string& text) {
  return "\"" + text + "\"";
}

std::string stepRangeText(size_t stepCount) {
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

void failUndefinedTemplateFunction(const Template& templateFile, size_t stepIndex,
                                   const std::string& functionName) {
  failRun(undefinedTemplateFunctionCause(templateFile, stepIndex, functionName, functionName,
                                         templateFile.path()));
}

}  // namespace CCodeGenerator
