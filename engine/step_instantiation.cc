#include "engine/step_instantiation.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string_view>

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

// Where a value belongs, for the causes of failures; put into words only
// when one happens.
struct ParameterPlace {
  unsigned stepIndex;
  const std::string& parameterName;
  const std::string& functionName;

  std::string text() const {
    return "step " + std::to_string(stepIndex) + ", parameter " + quoted(parameterName) + " of " +
           quoted(functionName);
  }
};

// The value writers fail without knowing which step and parameter they were
// writing; the cause gets that added in front.
[[noreturn]] void failWriting(const StatusException& failure, const ParameterPlace& where) {
  throw StatusException(failure.status,
                        "the value of " + where.text() + " cannot be written: " + failure.cause);
}

bool hasTimeStampDirective(const Parameter& parameter) {
  Directive* directive = nullptr;
  return parameter.findDirective(DirectiveKey::kTm, directive);
}

// The first configured value of the step for `parameterName` (ASCII case
// ignored), or null when the step configures none.
const StepValue* findConfiguredValue(const StepEntry& step, const ParameterPlace& where) {
  for (const StepValue& configured : step.values) {
    if (!equalsIgnoringAsciiCase(configured.parameterName, where.parameterName)) {
      continue;
    }
    if (configured.value == nullptr) {
      failRun(where.text() + " is configured without a value");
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
                           const VARIANT& value, const ParameterPlace& where) {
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
    failRun("the value of " + where.text() +
            " is a DATE, which only a time-stamp parameter (one with a TM directive) can take");
  }
  if (literal.empty()) {
    failRun("the value of " + where.text() + " is EMPTY, which gives no C text to pass");
  }
  return literal;
}

std::string arrayDeclaration(const Parameter& parameter, const std::string& varName,
                             const VARIANT& value, const ParameterPlace& where) {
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
                                 const VARIANT& value, const ParameterPlace& where) {
  if (value.vt != VT_DATE) {
    failRun(where.text() + " is a time stamp, but its configured value is not a date");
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

std::string uniqueName(UniqueNames& names, const std::string& name) {
  std::string out;
  names.makeUniqueName(name, out);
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
    TemplateFunction* function = nullptr;
    if (!parser.findTemplateFunction(step.templateFunction, function)) {
      failUndefinedTemplateFunction(parser, s, step.templateFunction);
    }
    for (const StepLink& link : step.links) {
      if (link.sourceStep >= stepCount) {
        failRun("step " + std::to_string(s) + " links its parameter " + quoted(link.parameterName) +
                " of " + quoted(step.templateFunction) + " to step " +
                std::to_string(link.sourceStep) + ", but " + stepRangeText(stepCount));
      }
    }

    step.bindings.reserve(step.bindings.size() + function->parameters.size());
    Parameter* parameter = nullptr;
    for (bool more = function->getFirstParameter(parameter); more;
         more = function->getNextParameter(parameter)) {
      ParameterBinding* binding = steps.newBinding();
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
      step.bindings.push_back(binding);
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

void bindFunctionInputs(StepList& steps) {
  for (const FunctionBinding& input : steps.inputs) {
    if (input.step >= steps.steps.size()) {
      continue;  // stands for no step; the function's assembly reports it
    }
    for (ParameterBinding* binding : steps.steps[input.step].bindings) {
      if (equalsIgnoringAsciiCase(input.parameterName, binding->name)) {
        binding->functionInput = &input;
      }
    }
  }
}

void instantiateStep(UniqueNames& names, const StepEntry& step, unsigned stepIndex,
                     LookupTable* table, TemplateFunction* function, int indent,
                     const std::string& errorMacro, std::string& localDeclarations,
                     std::string& initCode, std::string& bodyCode, std::string& discardCode) {
  if (function == nullptr) {
    failRun("step " + std::to_string(stepIndex) + " has no template function to instantiate");
  }
  const std::string& functionName = function->getName();
  const size_t bindingCount = step.bindings.size();

  // Phase 1: a variable name and an argument for every parameter.
  std::vector<std::string> arguments;
  arguments.reserve(bindingCount);
  bool anyVariable = false;
  for (ParameterBinding* binding : step.bindings) {
    const Parameter& parameter = *binding->param;
    const ParameterPlace where{stepIndex, binding->name, functionName};
    std::string varName;
    std::string argument;
    bool found = false;

    if (const StepValue* configured = findConfiguredValue(step, where)) {
      binding->configuredValue = configured;
      found = true;
      if (!parameter.isArray() && !parameter.isOutput()) {
        if (hasTimeStampDirective(parameter)) {
          varName = uniqueName(names, binding->name);
          argument = varName;
        } else {
          argument = scalarArgument(table, parameter, *configured->value, where);
        }
      } else {
        varName = uniqueName(names, binding->name);
        if (parameter.isArray()) {
          argument = varName;
        } else {
          parameter.writeArgument(varName, argument);
        }
      }
    }

    // A parameter of the generated function wins over a configured value;
    // it is passed as it is, without '&' even for an output.
    if (const FunctionBinding* input = binding->functionInput) {
      found = true;
      varName = input->functionParameterName;
      argument = input->functionParameterName;
      binding->boundToFunctionInput = true;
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
        varName = uniqueName(names, binding->name);
        parameter.writeArgument(varName, argument);
      } else if (array != nullptr && array->source != nullptr &&
                 array->source->sizeBinding != nullptr) {
        // The size of an array fed by another step is the feeding array's size.
        const ParameterBinding& feedingSize = *array->source->sizeBinding;
        varName = feedingSize.varName;
        argument = fedArgument(feedingSize);
      } else {
        varName = uniqueName(names, binding->name);
        argument = varName;
      }
    }

    binding->argument = argument;
    arguments.push_back(std::move(argument));
    if (!varName.empty()) {
      names.registerSubstitution(binding->name, stepIndex, varName);
      binding->varName = std::move(varName);
      anyVariable = true;
    }
  }

  // The step's names in its variables' place, for INIT and DISCARD code; and
  // with the text passed for the parameters without a variable, for the
  // sizes and initial values of output locals.  Made only when a piece of
  // code asks for them.
  SubstitutionList substitutions;
  bool haveSubstitutions = !anyVariable;
  const auto variableSubstitutions = [&]() -> const SubstitutionList& {
    if (!haveSubstitutions) {
      substitutions.reserve(bindingCount);
      for (const ParameterBinding* binding : step.bindings) {
        if (!binding->varName.empty()) {
          substitutions.push_back(IdentifierSubstitution{binding->name, binding->varName});
        }
      }
      haveSubstitutions = true;
    }
    return substitutions;
  };
  SubstitutionList valueSubstitutions;
  bool haveValueSubstitutions = false;
  const auto outputSubstitutions = [&]() -> const SubstitutionList& {
    if (!haveValueSubstitutions) {
      valueSubstitutions = variableSubstitutions();
      appendArgumentSubstitutions(step, valueSubstitutions);
      haveValueSubstitutions = true;
    }
    return valueSubstitutions;
  };

  // Phase 2: declarations, initialisation and clean-up.
  const std::string indentation(std::max(indent, 0), ' ');
  std::string text;
  for (const ParameterBinding* binding : step.bindings) {
    const Parameter& parameter = *binding->param;
    if (binding->sharesSourceVariable) {
      // The variable, its initialisation and its clean-up belong to the
      // step that declared it.
      continue;
    }
    if (parameter.isOutput()) {
      if (!binding->boundToFunctionInput) {
        static const SubstitutionList none;
        parameter.writeOutputLocalDeclaration(
            binding->varName,
            parameter.outputLocalDeclarationReadsSubstitutions() ? outputSubstitutions() : none,
            text);
        localDeclarations += indentation;
        localDeclarations += text;
        localDeclarations += '\n';
      }
    } else if (const StepValue* configured = binding->configuredValue) {
      const ParameterPlace where{stepIndex, binding->name, functionName};
      if (parameter.isArray()) {
        text = arrayDeclaration(parameter, binding->varName, *configured->value, where);
        wrapDeclaration(text, indent);
        localDeclarations += text;
        localDeclarations += '\n';
      } else if (hasTimeStampDirective(parameter)) {
        text = timeStampDeclaration(parameter, binding->varName, *configured->value, where);
        wrapDeclaration(text, indent);
        localDeclarations += text;
        localDeclarations += '\n';
      }
    }
    Directive* code = nullptr;
    if (parameter.findDirective(DirectiveKey::kInit, code)) {
      code->getSubstitutedValueText(variableSubstitutions(), text);
      indentCode(text, indent);
      initCode += text;
    }
    if (parameter.findDirective(DirectiveKey::kDiscard, code)) {
      code->getSubstitutedValueText(variableSubstitutions(), text);
      indentCode(text, indent);
      discardCode += text;
      discardCode += '\n';
    }
  }

  // Phase 3: the call, or the inline body with its locals renamed.
  std::string code;
  if (!function->isInline()) {
    function->writeCall(errorMacro, arguments, 1, 4, 80, code);
    code += "\n";
  } else {
    // The parameters read what the step passes; the locals get names of
    // their own.
    SubstitutionList localSubstitutions;
    localSubstitutions.reserve(bindingCount + function->localVarDecls.size());
    for (const ParameterBinding* binding : step.bindings) {
      if (!binding->argument.empty()) {
        localSubstitutions.push_back(IdentifierSubstitution{binding->name, binding->argument});
      }
    }
    LocalVarDecl* local = nullptr;
    for (bool more = function->getFirstLocalVarDecl(local); more;
         more = function->getNextLocalVarDecl(local)) {
      std::string name;
      local->getName(name);
      std::string unique = uniqueName(names, name);
      localSubstitutions.push_back(IdentifierSubstitution{std::move(name), std::move(unique)});
    }
    std::string block;
    function->getLocalVarDeclBlockText(localSubstitutions, block);
    localDeclarations += block;
    function->getInlineCodeText(localSubstitutions, code);
  }
  if (!code.empty()) {
    bodyCode += code;
    bodyCode += '\n';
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
  // The text is built anew rather than broken in place, so that a long array
  // costs time in proportion to its length.  Each line after the first
  // starts with the break: the line feed and its indentation count towards
  // the width of that line, and hold no comma.
  std::string lineBreak(2 * width + 1, ' ');
  lineBreak.front() = '\n';
  const std::string_view rest(text);
  std::string wrapped;
  wrapped.reserve(text.size() + text.size() / kDeclarationWidth * lineBreak.size());
  std::string_view head;  // the break that starts the current line
  size_t position = 0;    // where the current line's own text starts in `rest`
  do {
    // The line's first kDeclarationWidth characters, the break included.
    const size_t windowInRest =
        head.size() < kDeclarationWidth ? kDeclarationWidth - head.size() : 0;
    // Break after the last comma that keeps the line within the width, or,
    // if the window holds none, after the first comma beyond it.
    size_t cut = std::string_view::npos;
    if (windowInRest > 0) {
      const size_t last = rest.substr(position, windowInRest).rfind(',');
      if (last != std::string_view::npos) {
        cut = position + last;
      }
    }
    if (cut == std::string_view::npos) {
      cut = rest.find(',', position + windowInRest);
      if (cut == std::string_view::npos) {
        break;
      }
    }
    wrapped += head;
    wrapped += rest.substr(position, cut + 1 - position);
    position = cut + 1;
    head = lineBreak;
  } while (head.size() + (rest.size() - position) > kDeclarationWidth);
  wrapped += head;
  wrapped += rest.substr(position);
  text = std::move(wrapped);
}

void indentCode(std::string& text, int n) {
  const size_t width = static_cast<size_t>(std::max(n, 0));
  std::string indented;
  indented.reserve(text.size() + width * (1 + std::count(text.begin(), text.end(), '\n')));
  indented.append(width, ' ');
  size_t start = 0;
  while (start < text.size()) {
    const size_t lineFeed = text.find('\n', start);
    if (lineFeed == std::string::npos) {
      indented.append(text, start, std::string::npos);
      break;
    }
    indented.append(text, start, lineFeed + 1 - start);
    start = lineFeed + 1;
    if (start < text.size()) {
      indented.append(width, ' ');
    }
  }
  text = std::move(indented);
}

}  // namespace CCodeGenerator
