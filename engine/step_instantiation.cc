#include "engine/step_instantiation.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "engine/run_failures.h"
#include "model/comparators.h"
#include "model/directive.h"
#include "model/status_exception.h"
#include "model/unique_names.h"
#include "model/value_literal.h"

namespace CCodeGenerator {
namespace {

// Declarations longer than this are broken after commas.
constexpr size_t kDeclarationWidth = 70;

// Where a value belongs, for the causes of failures.
std::string describeParameter(unsigned stepIndex, const std::string& parameterName,
                              const std::string& functionName) {
  return "step " + std::to_string(stepIndex) + ", parameter " + quoted(parameterName) + " of " +
         quoted(functionName);
}

// The value writers fail without knowing which step and parameter they were
// writing; the cause gets that added in front.
[[noreturn]] void failWriting(const StatusException& failure, const std::string& where) {
  throw StatusException(failure.status,
                        "the value of " + where + " cannot be written: " + failure.cause);
}

bool hasTimeStampDirective(const Parameter& parameter) {
  Directive* directive = nullptr;
  return parameter.findDirective(DirectiveKey::kTm, directive);
}

// The first configured value of the step for `parameterName` (ASCII case
// ignored), or null when the step configures none.
const StepValue* findConfiguredValue(const StepEntry& step, unsigned stepIndex,
                                     const std::string& parameterName,
                                     const std::string& functionName) {
  for (const StepValue& configured : step.values) {
    if (!equalsIgnoringAsciiCase(configured.parameterName, parameterName)) {
      continue;
    }
    if (configured.value == nullptr) {
      failRun(describeParameter(stepIndex, parameterName, functionName) +
              " is configured without a value");
    }
    return &configured;
  }
  return nullptr;
}

// The literal passed for a scalar input: the lookup table's name for the
// value if its ENUM section has one, else the value as C text.
// A value whose literal is empty (EMPTY) would leave the call without an
// argument, and a date's text is no C; only a time-stamp parameter takes a
// date.
std::string scalarArgument(const LookupTable* table, const Parameter& parameter,
                           const VARIANT& value, const std::string& where) {
  std::string literal;
  try {
    if (lookupEnumLiteral(table, parameter, value, literal)) {
      return literal;
    }
    writeValueLiteral(value, literal);
  } catch (const StatusException& failure) {
    failWriting(failure, where);
  }
  if (value.vt == VT_DATE) {
    failRun("the value of " + where +
            " is a DATE, which only a time-stamp parameter (one with a TM directive) can take");
  }
  if (literal.empty()) {
    failRun("the value of " + where + " is EMPTY, which gives no C text to pass");
  }
  return literal;
}

std::string arrayDeclaration(const Parameter& parameter, const std::string& varName,
                             const VARIANT& value, const std::string& where) {
  std::string literal;
  std::string dimensions;
  try {
    writeValueLiteral(value, literal);
    writeArrayDimensions(value, dimensions);
  } catch (const StatusException& failure) {
    failWriting(failure, where);
  }
  std::string declaration;
  parameter.writeLocalDeclaration(varName, literal, dimensions, declaration);
  return declaration;
}

std::string timeStampDeclaration(const Parameter& parameter, const std::string& varName,
                                 const VARIANT& value, const std::string& where) {
  if (value.vt != VT_DATE) {
    failRun(where + " is a time stamp, but its configured value is not a date");
  }
  std::string literal;
  try {
    writeTimeStampLiteral(value, literal);
  } catch (const StatusException& failure) {
    failWriting(failure, where);
  }
  std::string declaration;
  parameter.writeLocalDeclaration(varName, literal, "", declaration);
  return declaration;
}

std::string uniqueName(const std::string& name) {
  std::string out;
  makeUniqueName(name, out);
  return out;
}

// The text passed for a parameter fed by another binding: that binding's
// variable, or, when it has none, what its own step passed for it (a literal,
// or the variable that fed it in turn).
std::string fedArgument(const ParameterBinding& feeding) {
  return feeding.varName.empty() ? feeding.argument : feeding.varName;
}

// A literal or an ENUM text that stands in for a parameter name inside an
// expression keeps its meaning there only as one operand: anything but a
// plain name, number or string is put in parentheses.
std::string asOperand(const std::string& argument) {
  const bool isString = argument.size() >= 2 && argument.front() == '"' && argument.back() == '"';
  const bool isPlain = std::all_of(argument.begin(), argument.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '.';
  });
  return isString || isPlain ? argument : "(" + argument + ")";
}

}  // namespace

void buildParameterBindings(Parser& parser, StepList& steps) {
  const size_t stepCount = std::min<size_t>(steps.stepCount, steps.steps.size());
  for (size_t s = 0; s < steps.steps.size(); ++s) {
    StepEntry& step = steps.steps[s];
    const std::string where = "step " + std::to_string(s);
    TemplateFunction* function = nullptr;
    if (!parser.findTemplateFunction(step.templateFunction, function)) {
      failUndefinedTemplateFunction(parser, s, step.templateFunction);
    }
    for (const StepLink& link : step.links) {
      if (link.sourceStep >= stepCount) {
        failRun(where + " links its parameter " + quoted(link.parameterName) + " of " +
                quoted(step.templateFunction) + " to step " + std::to_string(link.sourceStep) +
                ", but " + stepRangeText(stepCount));
      }
    }

    Parameter* parameter = nullptr;
    for (bool more = function->getFirstParameter(parameter); more;
         more = function->getNextParameter(parameter)) {
      auto binding = std::make_unique<ParameterBinding>();
      binding->param = parameter;
      parameter->getName(binding->name);

      // Only the first link for the parameter counts, and only a link to an
      // earlier step can feed it: later steps have no bindings yet.
      const auto link =
          std::find_if(step.links.begin(), step.links.end(), [&](const StepLink& candidate) {
            return equalsIgnoringAsciiCase(candidate.parameterName, binding->name);
          });
      if (link != step.links.end() && link->sourceStep < s) {
        for (ParameterBinding* candidate : steps.steps[link->sourceStep].bindings) {
          if (equalsIgnoringAsciiCase(candidate->name, link->sourceName)) {
            binding->source = candidate;
            break;
          }
        }
      }
      step.bindings.push_back(binding.get());
      binding.release();
    }

    for (ParameterBinding* array : step.bindings) {
      std::string sizeName;
      if (!array->param->getSizeParamName(sizeName)) {
        continue;
      }
      for (ParameterBinding* size : step.bindings) {
        if (size->name == sizeName) {
          array->sizeBinding = size;
          size->arrayBinding = array;
          break;
        }
      }
    }
    step.bindingCount = static_cast<uint32_t>(step.bindings.size());
  }
}

void instantiateStep(StepEntry step, unsigned stepIndex, const StepList& steps, LookupTable* table,
                     TemplateFunction* function, int indent, std::string errorMacro,
                     std::string& localDeclarations, std::string& initCode, std::string& bodyCode,
                     std::string& discardCode) {
  if (function == nullptr) {
    failRun("step " + std::to_string(stepIndex) + " has no template function to instantiate");
  }
  std::string functionName;
  function->getName(functionName);

  // Phase 1: a variable name and an argument for every parameter.
  std::vector<std::string> arguments;
  SubstitutionList substitutions;
  SubstitutionList argumentSubstitutions;
  for (ParameterBinding* binding : step.bindings) {
    const Parameter& parameter = *binding->param;
    const std::string where = describeParameter(stepIndex, binding->name, functionName);
    std::string varName;
    std::string argument;
    bool found = false;

    if (const StepValue* configured =
            findConfiguredValue(step, stepIndex, binding->name, functionName)) {
      found = true;
      if (!parameter.isArray() && !parameter.isOutput()) {
        if (hasTimeStampDirective(parameter)) {
          varName = uniqueName(binding->name);
          argument = varName;
        } else {
          argument = scalarArgument(table, parameter, *configured->value, where);
        }
      } else {
        varName = uniqueName(binding->name);
        if (parameter.isArray()) {
          argument = varName;
        } else {
          parameter.writeArgument(varName, argument);
        }
      }
    }

    // A parameter of the generated function wins over a configured value;
    // it is passed as it is, without '&' even for an output.
    for (const FunctionBinding& input : steps.inputs) {
      if (input.step == stepIndex && equalsIgnoringAsciiCase(input.parameterName, binding->name)) {
        found = true;
        varName = input.functionParameterName;
        argument = input.functionParameterName;
        binding->boundToFunctionInput = true;
      }
    }

    if (!found) {
      const ParameterBinding* array = binding->arrayBinding;
      const ParameterBinding* source = binding->source;
      if (source != nullptr && parameter.isOutput() && !source->varName.empty()) {
        // The step updates the feeding step's variable in place.  An output
        // passes what it was given as it is: its address, or the generated
        // function's parameter that it writes through.
        varName = source->varName;
        if (source->param->isOutput()) {
          argument = source->argument;
        } else {
          parameter.writeArgument(varName, argument);
        }
        binding->sharesSourceVariable = true;
      } else if (source != nullptr && !parameter.isOutput()) {
        argument = fedArgument(*source);
      } else if (parameter.isOutput()) {
        // Also an output fed by a parameter without a variable (one passed a
        // literal): there is nothing to update in place.
        varName = uniqueName(binding->name);
        parameter.writeArgument(varName, argument);
      } else if (array != nullptr && array->source != nullptr &&
                 array->source->sizeBinding != nullptr) {
        // The size of an array fed by another step is the feeding array's size.
        const ParameterBinding& feedingSize = *array->source->sizeBinding;
        varName = feedingSize.varName;
        argument = fedArgument(feedingSize);
      } else {
        varName = uniqueName(binding->name);
        argument = varName;
      }
    }

    arguments.push_back(argument);
    binding->argument = argument;
    if (!varName.empty()) {
      binding->varName = varName;
      registerSubstitution(binding->name, stepIndex, varName);
      substitutions.push_back(IdentifierSubstitution{binding->name, varName});
    }
    if (!argument.empty()) {
      argumentSubstitutions.push_back(IdentifierSubstitution{binding->name, argument});
    }
  }

  // Phase 2: declarations, initialisation and clean-up.
  SubstitutionList valueSubstitutions = substitutions;
  appendArgumentSubstitutions(step, valueSubstitutions);
  const std::string indentation(std::max(indent, 0), ' ');
  for (ParameterBinding* binding : step.bindings) {
    const Parameter& parameter = *binding->param;
    const std::string where = describeParameter(stepIndex, binding->name, functionName);
    std::string text;
    if (binding->sharesSourceVariable) {
      // The variable, its initialisation and its clean-up belong to the
      // step that declared it.
      continue;
    }
    if (parameter.isOutput()) {
      if (!binding->boundToFunctionInput) {
        parameter.writeOutputLocalDeclaration(binding->varName, valueSubstitutions, text);
        localDeclarations += indentation + text + "\n";
      }
    } else if (const StepValue* configured =
                   findConfiguredValue(step, stepIndex, binding->name, functionName)) {
      if (parameter.isArray()) {
        text = arrayDeclaration(parameter, binding->varName, *configured->value, where);
        wrapDeclaration(text, indent);
        localDeclarations += text + "\n";
      } else if (hasTimeStampDirective(parameter)) {
        text = timeStampDeclaration(parameter, binding->varName, *configured->value, where);
        wrapDeclaration(text, indent);
        localDeclarations += text + "\n";
      }
    }
    if (parameter.getInitCode(substitutions, text)) {
      indentCode(text, indent);
      initCode += text;
    }
    if (parameter.getDiscardCode(substitutions, text)) {
      indentCode(text, indent);
      discardCode += text + "\n";
    }
  }

  // Phase 3: the call, or the inline body with its locals renamed.
  std::string code;
  if (!function->isInline()) {
    function->writeCall(errorMacro, arguments, 1, 4, 80, code);
    code += "\n";
  } else {
    SubstitutionList localSubstitutions = argumentSubstitutions;
    LocalVarDecl* local = nullptr;
    for (bool more = function->getFirstLocalVarDecl(local); more;
         more = function->getNextLocalVarDecl(local)) {
      std::string name;
      local->getName(name);
      localSubstitutions.push_back(IdentifierSubstitution{name, uniqueName(name)});
    }
    std::string block;
    function->getLocalVarDeclBlockText(localSubstitutions, block);
    localDeclarations += block;
    function->getInlineCodeText(localSubstitutions, code);
  }
  if (!code.empty()) {
    bodyCode += code + "\n";
  }
}

void appendArgumentSubstitutions(const StepEntry& step, SubstitutionList& out) {
  for (const ParameterBinding* binding : step.bindings) {
    if (binding->varName.empty() && !binding->argument.empty()) {
      out.push_back(IdentifierSubstitution{binding->name, asOperand(binding->argument)});
    }
  }
}

void wrapDeclaration(std::string& text, int indent) {
  const size_t width = static_cast<size_t>(std::max(indent, 0));
  text.insert(0, width, ' ');
  if (text.size() <= kDeclarationWidth) {
    return;
  }
  const std::string lineBreak = "\n" + std::string(2 * width, ' ');
  size_t start = 0;
  do {
    // Break after the last comma that keeps the line within the width, or,
    // if the window holds none, after the first comma beyond it.
    const size_t lastInWindow = text.substr(start, kDeclarationWidth).rfind(',');
    size_t cut = 0;
    if (lastInWindow != std::string::npos) {
      cut = start + lastInWindow;
    } else {
      cut = text.find(',', start + kDeclarationWidth);
      if (cut == std::string::npos) {
        return;
      }
    }
    start = cut + 1;
    text.insert(start, lineBreak);
  } while (text.size() - start > kDeclarationWidth);
}

void indentCode(std::string& text, int n) {
  const std::string indentation(std::max(n, 0), ' ');
  std::string indented = indentation;
  for (size_t i = 0; i < text.size(); ++i) {
    indented += text[i];
    if (text[i] == '\n' && i + 1 < text.size()) {
      indented += indentation;
    }
  }
  text = indented;
}

}  // namespace CCodeGenerator
