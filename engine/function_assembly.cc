#include "engine/function_assembly.h"

#include <algorithm>
#include <unordered_set>

#include "engine/run_failures.h"
#include "engine/step_instantiation.h"
#include "model/comparators.h"
#include "model/status_exception.h"
#include "model/unique_names.h"

namespace CCodeGenerator {
namespace {

// A parameter of the generated function and the step parameter it stands for.
struct EntryParameter {
  const TemplateFunction* function = nullptr;
  const Parameter* parameter = nullptr;
};

// `kind` is "input" or "output", for the cause of a failure.
EntryParameter findEntryParameter(const StepList& stepList, const FunctionBinding& entry,
                                  const char* kind) {
  const auto what = [&] {
    return "the function " + std::string(kind) + " " + quoted(entry.functionParameterName);
  };
  const size_t stepCount = stepList.steps.size();
  if (entry.step >= stepCount) {
    failRun(what() + " names step " + std::to_string(entry.step) + ", but " +
            stepRangeText(stepCount));
  }
  const StepEntry& step = stepList.steps[entry.step];
  // Binding the step's parameters found its function, or failed the run.
  EntryParameter found;
  found.function = step.function;
  if (!found.function->findParameter(entry.parameterName, found.parameter)) {
    if (entry.parameterName.empty()) {
      failRun(what() + " of step " + std::to_string(entry.step) +
              " stands for no parameter of the template function " + quoted(step.templateFunction));
    }
    failRun(what() + " stands for the parameter " + quoted(entry.parameterName) + " of step " +
            std::to_string(entry.step) + ", which the template function " +
            quoted(step.templateFunction) + " does not have");
  }
  return found;
}

// The step's registered names, and for the parameters without a variable the
// text the step passed, for the array sizes in declarations and copies; made
// only for a parameter whose texts read them, in `list`, which is reused.
const SubstitutionList& stepSubstitutions(const UniqueNames& names, const StepList& stepList,
                                          uint32_t stepIndex, const Parameter& parameter,
                                          SubstitutionList& list) {
  list.clear();
  if (parameter.declarationReadsSubstitutions() &&
      directiveNamesAParameter(parameter.arraySizeDirective(), stepList.steps[stepIndex])) {
    names.getStepSubstitutions(stepIndex, list);
    appendArgumentSubstitutions(stepList.steps[stepIndex], list);
  }
  return list;
}

// Inserts after every entry whose parameter names a size parameter an entry
// for that size; inserted entries are visited in turn.  The list is built
// anew, so that many arrays cost time in proportion to their number, and
// replaces the old one only when complete.
void addSizeEntries(StepList& stepList, std::vector<FunctionBinding>& entries, const char* kind) {
  std::vector<FunctionBinding> result;
  result.reserve(entries.size());
  // Sizes of sizes are possible, but a chain longer than the function's
  // parameter list can only be SIZE_PARAM directives naming each other.
  size_t chainLength = 0;
  for (const FunctionBinding& listed : entries) {
    result.push_back(listed);
    // The entry just added and then each size entry added after it.
    for (size_t last = result.size() - 1;; last = result.size() - 1) {
      const FunctionBinding& entry = result[last];
      const EntryParameter found = findEntryParameter(stepList, entry, kind);
      std::string sizeParameterName;
      if (!found.parameter->getSizeParamName(sizeParameterName)) {
        chainLength = 0;
        break;
      }
      if (++chainLength > found.function->parameters.size()) {
        failRun("the SIZE_PARAM directives of the template function " +
                quoted(found.function->getName()) + " name each other in a loop");
      }
      std::string sizeName;
      for (const ParameterBinding* binding : stepList.steps[entry.step].bindings) {
        if (equalsIgnoringAsciiCase(binding->name, sizeParameterName)) {
          sizeName = binding->name;
          break;
        }
      }
      FunctionBinding size{entry.functionParameterName + "Size", std::move(sizeName), entry.step};
      result.push_back(std::move(size));
    }
  }
  entries = std::move(result);
}

}  // namespace

void addArraySizeParameters(StepList& stepList) {
  addSizeEntries(stepList, stepList.inputs, "input");
  addSizeEntries(stepList, stepList.outputs, "output");
}

void assembleFunction(UniqueNames& names, const StepList& stepList, int indent,
                      std::string& signature, std::string& headerPrototype,
                      std::string& copyOutCode) {
  if (stepList.inputs.empty() && stepList.outputs.empty()) {
    signature += "void";
  } else {
    // Every parameter after the first starts a line of its own, one column
    // right of the opening parenthesis.
    const size_t open = signature.find('(');
    const std::string alignment(open == std::string::npos ? 0 : open + 1, ' ');
    bool first = true;
    // Starts the next parameter-list entry, which the caller appends.
    auto startParameter = [&]() {
      if (!first) {
        signature += ",\n";
        signature += alignment;
      }
      first = false;
    };
    SubstitutionList list;

    // Several steps may read the same input; it is declared once.
    std::unordered_set<std::string_view> declared;
    for (const FunctionBinding& entry : stepList.inputs) {
      const EntryParameter found = findEntryParameter(stepList, entry, "input");
      if (!declared.insert(entry.functionParameterName).second) {
        continue;
      }
      const SubstitutionList& substitutions =
          stepSubstitutions(names, stepList, entry.step, *found.parameter, list);
      startParameter();
      if (found.parameter->isOutput()) {
        // The step writes through this parameter, passed to it unchanged.
        found.parameter->appendDeclarationAsInTemplate(entry.functionParameterName, substitutions,
                                                       signature);
      } else {
        found.parameter->appendInputParameterDeclaration(entry.functionParameterName, substitutions,
                                                         signature);
      }
    }

    const size_t width = static_cast<size_t>(std::max(indent, 0));
    std::string name;
    std::string source;
    for (const FunctionBinding& entry : stepList.outputs) {
      const EntryParameter found = findEntryParameter(stepList, entry, "output");
      names.makeUniqueName(entry.functionParameterName, name);
      const SubstitutionList& substitutions =
          stepSubstitutions(names, stepList, entry.step, *found.parameter, list);
      startParameter();
      found.parameter->appendOutputParameterDeclaration(name, substitutions, signature);

      names.lookupSubstitutedName(entry.parameterName, entry.step, source);
      // Indented as it is written; a parameter that copies nothing leaves
      // no line.
      const size_t start = copyOutCode.size();
      copyOutCode.append(width, ' ');
      const size_t textStart = copyOutCode.size();
      found.parameter->appendCopyToOutput(name, source, substitutions, copyOutCode);
      if (copyOutCode.size() == textStart) {
        copyOutCode.resize(start);
      } else {
        indentFollowingLines(copyOutCode, textStart, width);
        copyOutCode += '\n';
      }
    }
  }
  headerPrototype = signature;
  signature += ")\n{\n";
  headerPrototype += ");\n";
}

}  // namespace CCodeGenerator
