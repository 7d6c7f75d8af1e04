#include "engine/step_instantiation.h"

#include <algorithm>
#include <cctype>
#include <cstring>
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
  std::string_view parameterName;
  const std::string& functionName;

  std::string text() const {
    return "step " + std::to_string(stepIndex) + ", parameter " +
           quoted(std::string(parameterName)) + " of " + quoted(functionName);
  }
};

// The value writers fail without knowing which step and parameter they were
// writing; the cause gets that added in front.
[[noreturn]] void failWriting(const StatusException& failure, const ParameterPlace& where) {
  throw StatusException(failure.status,
                        "the value of " + where.text() + " cannot be written: " + failure.cause);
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

// Writes into the empty `out` the literal passed for a scalar input: the
// lookup table's name for the value if its ENUM section has one, else the
// value as C text.  A value whose literal is empty (EMPTY) would leave the
// call without an argument, and a date's text is no C; only a time-stamp
// parameter takes a date.
void writeScalarArgument(const LookupTable* table, const Parameter& parameter, const VARIANT& value,
                         const ParameterPlace& where, StepScratch& scratch, std::string& out) {
  try {
    if (table != nullptr && parameter.enumDirective() != nullptr &&
        lookupEnumLiteral(table, parameter, value, out)) {
      return;
    }
    if (value.vt == VT_R8) {
      // The literal is a function of the value's bits alone.
      uint64_t bits = 0;
      std::memcpy(&bits, &value.dblVal, sizeof bits);
      StepScratch::RealLiteral& kept = scratch.realLiterals[(bits * 0x9E3779B97F4A7C15ull) >> 58];
      if (kept.size != 0 && kept.bits == bits) {
        out.assign(kept.text, kept.size);
        return;
      }
      writeValueLiteral(value, out);
      if (!out.empty() && out.size() <= sizeof kept.text) {
        kept.bits = bits;
        kept.size = static_cast<uint8_t>(out.size());
        std::memcpy(kept.text, out.data(), out.size());
      }
      return;
    }
    writeValueLiteral(value, out);
  } catch (const StatusException& failure) {
    failWriting(failure, where);
  }
  if (value.vt == VT_DATE) {
    failRun("the value of " + where.text() +
            " is a DATE, which only a time-stamp parameter (one with a TM directive) can take");
  }
  if (out.empty()) {
    failRun("the value of " + where.text() + " is EMPTY, which gives no C text to pass");
  }
}

// The literal and the bounds of a configured array, into the scratch texts.
void writeArrayLiteral(const VARIANT& value, const ParameterPlace& where, StepScratch& scratch) {
  scratch.dimensions.clear();
  try {
    writeValueLiteral(value, scratch.literal);
    writeArrayDimensions(value, scratch.dimensions);
  } catch (const StatusException& failure) {
    failWriting(failure, where);
  }
}

void writeTimeStamp(const VARIANT& value, const ParameterPlace& where, std::string& literal) {
  if (value.vt != VT_DATE) {
    failRun(where.text() + " is a time stamp, but its configured value is not a date");
  }
  try {
    writeTimeStampLiteral(value, literal);
  } catch (const StatusException& failure) {
    failWriting(failure, where);
  }
}

// The text passed for a parameter fed by another binding: that binding's
// variable, or, when it has none, what its own step passed for it (a literal,
// or the variable that fed it in turn).
const std::string& fedArgument(const ParameterBinding& feeding) {
  return feeding.varName.empty() ? feeding.argument : feeding.varName;
}

// Writes into `out` the text that stands in for a parameter name inside an
// expression: a literal or an ENUM text keeps its meaning there only as one
// operand, so anything but a plain name, number or string is put in
// parentheses.
void writeOperand(const std::string& argument, std::string& out) {
  const bool isString = argument.size() >= 2 && argument.front() == '"' && argument.back() == '"';
  const bool isPlain = std::all_of(argument.begin(), argument.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '.';
  });
  if (isString || isPlain) {
    out = argument;
  } else {
    out.clear();
    out += '(';
    out += argument;
    out += ')';
  }
}

void appendSubstitution(SubstitutionList& list, std::string_view from, std::string_view to) {
  IdentifierSubstitution& added = list.emplace_back();
  added.from = from;
  added.to = to;
}

// `text` with lines after the first broken after commas, each line starting
// with `lineBreak` (a line feed and the indentation of continued lines), so
// that lines stay near kDeclarationWidth columns.  Built anew rather than
// broken in place, so that a long array costs time in proportion to its
// length.  The break counts towards the width of its line, and holds no comma.
std::string wrappedDeclaration(std::string_view rest, std::string_view lineBreak) {
  std::string wrapped;
  wrapped.reserve(rest.size() + rest.size() / kDeclarationWidth * lineBreak.size());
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
  return wrapped;
}

// Wraps out[start..], an indented declaration, as wrapDeclaration does.
void wrapDeclarationFrom(std::string& out, size_t start, size_t width) {
  if (out.size() - start <= kDeclarationWidth) {
    return;
  }
  std::string lineBreak(2 * width + 1, ' ');
  lineBreak.front() = '\n';
  std::string wrapped = wrappedDeclaration(std::string_view(out).substr(start), lineBreak);
  out.resize(start);
  out += wrapped;
}

}  // namespace

void indentFollowingLines(std::string& out, size_t textStart, size_t width) {
  size_t lineStarts = 0;
  for (size_t lineFeed = out.find('\n', textStart);
       lineFeed != std::string::npos && lineFeed + 1 < out.size();
       lineFeed = out.find('\n', lineFeed + 1)) {
    ++lineStarts;
  }
  if (lineStarts == 0 || width == 0) {
    return;
  }
  size_t from = out.size();
  out.resize(from + lineStarts * width);
  char* const text = out.data();
  size_t to = out.size();
  // Each line that follows a line feed, last first, moves right by the
  // indentation of the lines at and before it.
  while (lineStarts > 0) {
    const size_t lineFeed = std::string_view(text, from).rfind('\n', from - 2);
    const size_t lineStart = lineFeed + 1;
    const size_t length = from - lineStart;
    to -= length;
    std::memmove(text + to, text + lineStart, length);
    to -= width;
    std::memset(text + to, ' ', width);
    from = lineStart;
    --lineStarts;
  }
}

namespace {

// Appends the directive's value with the substitutions, indented by `width`.
void appendIndentedCode(const Directive& code, const SubstitutionList& substitutions, size_t width,
                        std::string& out) {
  out.append(width, ' ');
  const size_t textStart = out.size();
  code.appendSubstitutedValueText(substitutions, out);
  indentFollowingLines(out, textStart, width);
}

// The texts of the function's steps that are the same for each, made once
// per run for each function.
const StepScratch::FunctionTexts& functionTexts(StepScratch& scratch,
                                                const TemplateFunction& function,
                                                const std::string& errorMacro, size_t indentation) {
  if (scratch.lastFunction == &function && scratch.textsIndentation == indentation &&
      scratch.textsMacro == errorMacro) {
    return *scratch.lastTexts;
  }
  if (scratch.textsIndentation != indentation || scratch.textsMacro != errorMacro) {
    scratch.functionTexts.clear();
    scratch.textsIndentation = indentation;
    scratch.textsMacro = errorMacro;
  }
  auto texts = scratch.functionTexts.find(&function);
  if (texts == scratch.functionTexts.end()) {
    texts = scratch.functionTexts.try_emplace(&function, function, errorMacro, indentation).first;
  }
  scratch.lastFunction = &function;
  scratch.lastTexts = &texts->second;
  return texts->second;
}

}  // namespace

StepScratch::FunctionTexts::FunctionTexts(const TemplateFunction& function,
                                          const std::string& errorMacro, size_t indentation)
    : callOpening(errorMacro, function.getName(), 1, 4) {
  outputLocalStarts.reserve(function.parameters.size());
  for (const Parameter* parameter : function.parameters) {
    std::string& start = outputLocalStarts.emplace_back(indentation, ' ');
    if (parameter->isOutput()) {
      parameter->appendOutputLocalDeclarationStart(start);
    }
  }
}

void buildParameterBindings(Parser& parser, StepList& stepList) {
  const size_t stepCount = stepList.steps.size();
  // Steps in a row mostly use one template function: the last one found is
  // tried first.
  const std::string* lastName = nullptr;
  TemplateFunction* function = nullptr;
  for (size_t s = 0; s < stepCount; ++s) {
    StepEntry& step = stepList.steps[s];
    if (lastName == nullptr || step.templateFunction != *lastName) {
      if (!parser.findTemplateFunction(step.templateFunction, function)) {
        failUndefinedTemplateFunction(parser, s, step.templateFunction);
      }
      lastName = &step.templateFunction;
    }
    for (const StepLink& link : step.links) {
      if (link.sourceStep >= stepCount) {
        failRun("step " + std::to_string(s) + " links its parameter " + quoted(link.parameterName) +
                " of " + quoted(step.templateFunction) + " to step " +
                std::to_string(link.sourceStep) + ", but " + stepRangeText(stepCount));
      }
    }

    const size_t parameterCount = function->parameters.size();
    step.bindings.reserve(step.bindings.size() + parameterCount);
    ParameterBinding* const made =
        parameterCount > 0 ? stepList.newBindings(parameterCount) : nullptr;
    for (size_t p = 0; p < parameterCount; ++p) {
      Parameter* const parameter = function->parameters[p];
      ParameterBinding* const binding = made + p;
      binding->param = parameter;
      binding->name = parameter->name;

      // Only the first link for the parameter counts, and only a link to an
      // earlier step can feed it: later steps have no bindings yet.
      const auto link =
          std::find_if(step.links.begin(), step.links.end(), [&](const StepLink& candidate) {
            return equalsIgnoringAsciiCase(candidate.parameterName, binding->name);
          });
      if (link != step.links.end() && link->sourceStep < s) {
        for (ParameterBinding* candidate : stepList.steps[link->sourceStep].bindings) {
          if (equalsIgnoringAsciiCase(candidate->name, link->sourceName)) {
            binding->source = candidate;
            break;
          }
        }
      }
      step.bindings.push_back(binding);
    }

    for (ParameterBinding* array : step.bindings) {
      const Directive* sizeParameter = array->param->sizeParamDirective();
      if (sizeParameter == nullptr) {
        continue;
      }
      for (ParameterBinding* size : step.bindings) {
        if (sizeParameter->valueTextEquals(size->name)) {
          array->sizeBinding = size;
          size->arrayBinding = array;
          break;
        }
      }
    }
    step.function = function;
  }
}

void bindFunctionInputs(StepList& stepList) {
  for (const FunctionBinding& input : stepList.inputs) {
    if (input.step >= stepList.steps.size()) {
      continue;  // stands for no step; the function's assembly reports it
    }
    for (ParameterBinding* binding : stepList.steps[input.step].bindings) {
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
  StepScratch scratch;
  instantiateStep(names, step, stepIndex, table, function, indent, errorMacro, localDeclarations,
                  initCode, bodyCode, discardCode, scratch);
}

void instantiateStep(UniqueNames& names, const StepEntry& step, unsigned stepIndex,
                     LookupTable* table, TemplateFunction* function, int indent,
                     const std::string& errorMacro, std::string& localDeclarations,
                     std::string& initCode, std::string& bodyCode, std::string& discardCode,
                     StepScratch& scratch) {
  if (function == nullptr) {
    failRun("step " + std::to_string(stepIndex) + " has no template function to instantiate");
  }
  const std::string& functionName = function->getName();

  // Phase 1: a variable name and an argument for every parameter.
  bool anyVariable = false;
  for (ParameterBinding* binding : step.bindings) {
    const Parameter& parameter = *binding->param;
    const ParameterPlace where{stepIndex, binding->name, functionName};
    std::string& argument = binding->argument;
    std::string& varName = binding->varName;
    argument.clear();
    varName.clear();
    bool found = false;

    if (const StepValue* configured = findConfiguredValue(step, where)) {
      binding->configuredValue = configured;
      found = true;
      if (!parameter.isArray() && !parameter.isOutput()) {
        if (parameter.isTimeStamp()) {
          names.makeUniqueName(binding->name, varName);
          argument = varName;
        } else {
          writeScalarArgument(table, parameter, *configured->value, where, scratch, argument);
        }
      } else {
        names.makeUniqueName(binding->name, varName);
        parameter.appendArgument(varName, argument);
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
          parameter.appendArgument(varName, argument);
        }
        binding->sharesSourceVariable = true;
      } else if (source != nullptr && !parameter.isOutput()) {
        argument = fedArgument(*source);
      } else if (parameter.isOutput()) {
        // Also an output fed by a parameter without a variable (one passed a
        // literal): there is nothing to update in place.
        names.makeUniqueName(binding->name, varName);
        parameter.appendArgument(varName, argument);
      } else if (array != nullptr && array->source != nullptr &&
                 array->source->sizeBinding != nullptr) {
        // The size of an array fed by another step is the feeding array's size.
        const ParameterBinding& feedingSize = *array->source->sizeBinding;
        varName = feedingSize.varName;
        argument = fedArgument(feedingSize);
      } else {
        names.makeUniqueName(binding->name, varName);
        argument = varName;
      }
    }

    if (!varName.empty()) {
      names.registerSubstitution(binding->name, stepIndex, varName);
      anyVariable = true;
    }
  }

  // The step's names in its variables' place, for INIT and DISCARD code; and
  // with the text passed for the parameters without a variable, for the
  // sizes and initial values of output locals.  Made only when a piece of
  // code asks for them.
  SubstitutionList& substitutions = scratch.variables;
  substitutions.clear();
  bool haveSubstitutions = !anyVariable;
  const auto variableSubstitutions = [&]() -> const SubstitutionList& {
    if (!haveSubstitutions) {
      for (const ParameterBinding* binding : step.bindings) {
        if (!binding->varName.empty()) {
          appendSubstitution(substitutions, binding->name, binding->varName);
        }
      }
      haveSubstitutions = true;
    }
    return substitutions;
  };
  SubstitutionList& valueSubstitutions = scratch.values;
  bool haveValueSubstitutions = false;
  const auto outputSubstitutions = [&]() -> const SubstitutionList& {
    if (!haveValueSubstitutions) {
      valueSubstitutions.clear();
      for (const IdentifierSubstitution& each : variableSubstitutions()) {
        appendSubstitution(valueSubstitutions, each.from, each.to);
      }
      appendArgumentSubstitutions(step, valueSubstitutions);
      haveValueSubstitutions = true;
    }
    return valueSubstitutions;
  };

  // Phase 2: declarations, initialisation and clean-up.
  const size_t width = static_cast<size_t>(std::max(indent, 0));
  const StepScratch::FunctionTexts& texts = functionTexts(scratch, *function, errorMacro, width);
  // The bindings are the function's parameters in order, unless the caller
  // added some of its own.
  const bool bindingsAreParameters = step.bindings.size() == function->parameters.size();
  static const SubstitutionList none;
  for (size_t b = 0; b < step.bindings.size(); ++b) {
    const ParameterBinding* binding = step.bindings[b];
    const Parameter& parameter = *binding->param;
    if (binding->sharesSourceVariable) {
      // The variable, its initialisation and its clean-up belong to the
      // step that declared it.
      continue;
    }
    if (parameter.isOutput()) {
      if (!binding->boundToFunctionInput) {
        if (bindingsAreParameters && function->parameters[b] == &parameter) {
          localDeclarations += texts.outputLocalStarts[b];
        } else {
          localDeclarations.append(width, ' ');
          parameter.appendOutputLocalDeclarationStart(localDeclarations);
        }
        const bool readsSubstitutions =
            (parameter.isArray() &&
             directiveNamesAParameter(parameter.arraySizeDirective(), step)) ||
            directiveNamesAParameter(parameter.initialValueDirective(), step);
        parameter.appendOutputLocalDeclarationRest(
            binding->varName, readsSubstitutions ? outputSubstitutions() : none, localDeclarations,
            ";\n");
      }
    } else if (const StepValue* configured = binding->configuredValue) {
      const ParameterPlace where{stepIndex, binding->name, functionName};
      if (parameter.isArray()) {
        writeArrayLiteral(*configured->value, where, scratch);
        const size_t start = localDeclarations.size();
        localDeclarations.append(width, ' ');
        parameter.appendLocalDeclaration(binding->varName, scratch.literal, scratch.dimensions,
                                         localDeclarations);
        wrapDeclarationFrom(localDeclarations, start, width);
        localDeclarations += '\n';
      } else if (parameter.isTimeStamp()) {
        writeTimeStamp(*configured->value, where, scratch.literal);
        const size_t start = localDeclarations.size();
        localDeclarations.append(width, ' ');
        parameter.appendLocalDeclaration(binding->varName, scratch.literal, "", localDeclarations);
        wrapDeclarationFrom(localDeclarations, start, width);
        localDeclarations += '\n';
      }
    }
    if (const Directive* code = parameter.initDirective()) {
      appendIndentedCode(*code,
                         directiveNamesAParameter(code, step) ? variableSubstitutions() : none,
                         width, initCode);
    }
    if (const Directive* code = parameter.discardDirective()) {
      appendIndentedCode(*code,
                         directiveNamesAParameter(code, step) ? variableSubstitutions() : none,
                         width, discardCode);
      discardCode += '\n';
    }
  }

  // Phase 3: the call, or the inline body with its locals renamed.
  if (!function->isInline()) {
    {
      CallWriter call(bodyCode, bodyCode.size(), texts.callOpening, 1, 4, 80);
      for (const ParameterBinding* binding : step.bindings) {
        call.addArgument(binding->argument);
      }
      call.finish();
    }
    bodyCode.append("\n\n", 2);
    return;
  }
  // The parameters read what the step passes; the locals get names of their
  // own.
  SubstitutionList& localSubstitutions = scratch.inlineNames;
  localSubstitutions.clear();
  for (const ParameterBinding* binding : step.bindings) {
    if (!binding->argument.empty()) {
      appendSubstitution(localSubstitutions, binding->name, binding->argument);
    }
  }
  for (const LocalVarDecl* local : function->localVarDecls) {
    IdentifierSubstitution& renamed = localSubstitutions.emplace_back();
    renamed.from = local->name;
    names.makeUniqueName(local->name, renamed.to);
  }
  function->appendLocalVarDeclBlockText(localSubstitutions, localDeclarations);
  const size_t codeStart = bodyCode.size();
  function->appendInlineCodeText(localSubstitutions, bodyCode);
  if (bodyCode.size() != codeStart) {
    bodyCode += '\n';
  }
}

bool directiveNamesAParameter(const Directive* directive, const StepEntry& step) {
  return directive != nullptr && directive->anyIdentifier([&](std::string_view name) {
    for (const ParameterBinding* binding : step.bindings) {
      if (binding->name == name) {
        return true;
      }
    }
    return false;
  });
}

void appendArgumentSubstitutions(const StepEntry& step, SubstitutionList& out) {
  for (const ParameterBinding* binding : step.bindings) {
    if (binding->varName.empty() && !binding->argument.empty()) {
      IdentifierSubstitution& added = out.emplace_back();
      added.from = binding->name;
      writeOperand(binding->argument, added.to);
    }
  }
}

void wrapDeclaration(std::string& text, int indent) {
  const size_t width = static_cast<size_t>(std::max(indent, 0));
  text.insert(0, width, ' ');
  wrapDeclarationFrom(text, 0, width);
}

void indentCode(std::string& text, int n) {
  indentCodeFrom(text, 0, n);
}

void indentCodeFrom(std::string& out, size_t start, int n) {
  const size_t width = static_cast<size_t>(std::max(n, 0));
  out.insert(start, width, ' ');
  indentFollowingLines(out, start + width, width);
}

}  // namespace CCodeGenerator
