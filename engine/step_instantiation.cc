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

void buildParameterBindings(const Template& templateFile, StepList& stepList) {
  const size_t stepCount = stepList.steps.size();
  // Steps in a row mostly use one template function: the last one found is
  // tried first.
  const std::string* lastName = nullptr;
  const TemplateFunction* function = nullptr;
  for (size_t s = 0; s < stepCount; ++s) {
    StepEntry& step = stepList.steps[s];
    if (lastName == nullptr || step.templateFunction != *lastName) {
      function = templateFile.templateFunction(step.templateFunction);
      if (function == nullptr) {
        failUndefinedTemplateFunction(templateFile, s, step.templateFunction);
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
      const Parameter* const parameter = function->parameters[p];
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

namespace {

// One step as it is being written: what its phases read, and the four texts
// they append to.
struct StepWriter {
  UniqueNames& names;
  const StepEntry& step;
  const unsigned stepIndex;
  const TemplateFunction& function;
  const LookupTable* const table;
  const size_t width;  // the indentation of the step's lines
  StepScratch& scratch;
  const StepScratch::FunctionTexts& texts;
  std::string& localDeclarations;
  std::string& initCode;
  std::string& bodyCode;
  std::string& discardCode;

  ParameterPlace place(const ParameterBinding& binding) const {
    return {stepIndex, binding.name, function.getName()};
  }
};

// Phase 1: what the step passes for each parameter, and the variable that
// holds it.

// A configured value: a scalar input is passed as a literal; a time stamp,
// an array or an output gets a variable of its own, declared in phase 2.
void passConfiguredValue(StepWriter& writer, ParameterBinding& binding) {
  const Parameter& parameter = *binding.param;
  if (parameter.isArray() || parameter.isOutput()) {
    writer.names.makeUniqueName(binding.name, binding.varName);
    parameter.appendArgument(binding.varName, binding.argument);  // '&' for an output
  } else if (parameter.isTimeStamp()) {
    writer.names.makeUniqueName(binding.name, binding.varName);
    binding.argument = binding.varName;
  } else {
    writeScalarArgument(writer.table, parameter, *binding.configuredValue->value,
                        writer.place(binding), writer.scratch, binding.argument);
  }
}

// A parameter of the generated function wins over a configured value; it is
// passed as it is, without '&' even for an output.
void passFunctionInput(ParameterBinding& binding) {
  binding.varName = binding.functionInput->functionParameterName;
  binding.argument = binding.functionInput->functionParameterName;
  binding.boundToFunctionInput = true;
}

// An output fed by a link updates the feeding step's variable in place.  It
// passes what it was given as it is: its address, or the generated
// function's parameter that it writes through.
void shareSourceVariable(ParameterBinding& binding, const ParameterBinding& source) {
  binding.varName = source.varName;
  if (source.param->isOutput()) {
    binding.argument = source.argument;
  } else {
    binding.param->appendArgument(binding.varName, binding.argument);
  }
  binding.sharesSourceVariable = true;
}

// A parameter without a value or a function input: an input fed by a link
// passes what feeds it, the size of an array fed by a link the feeding
// array's size; anything else gets a variable of its own.
void passUnconfigured(StepWriter& writer, ParameterBinding& binding) {
  const Parameter& parameter = *binding.param;
  const ParameterBinding* const source = binding.source;
  const ParameterBinding* const array = binding.arrayBinding;
  if (source != nullptr && parameter.isOutput() && !source->varName.empty()) {
    shareSourceVariable(binding, *source);
  } else if (source != nullptr && !parameter.isOutput()) {
    binding.argument = fedArgument(*source);
  } else if (parameter.isOutput()) {
    // Also an output fed by a parameter without a variable (one passed a
    // literal): there is nothing to update in place.
    writer.names.makeUniqueName(binding.name, binding.varName);
    parameter.appendArgument(binding.varName, binding.argument);
  } else if (array != nullptr && array->source != nullptr &&
             array->source->sizeBinding != nullptr) {
    const ParameterBinding& feedingSize = *array->source->sizeBinding;
    binding.varName = feedingSize.varName;
    binding.argument = fedArgument(feedingSize);
  } else {
    writer.names.makeUniqueName(binding.name, binding.varName);
    binding.argument = binding.varName;
  }
}

// Sets the binding's argument and variable.  A parameter with both a value
// and a function input still takes a name for the value, as the value came
// first.
void chooseArgument(StepWriter& writer, ParameterBinding& binding) {
  binding.argument.clear();
  binding.varName.clear();
  binding.configuredValue = findConfiguredValue(writer.step, writer.place(binding));
  if (binding.configuredValue != nullptr) {
    passConfiguredValue(writer, binding);
  }
  if (binding.functionInput != nullptr) {
    passFunctionInput(binding);
  } else if (binding.configuredValue == nullptr) {
    passUnconfigured(writer, binding);
  }
}

// Chooses every parameter's argument and registers each variable as the
// step's name for its parameter; true when any parameter has a variable.
bool chooseArguments(StepWriter& writer) {
  bool anyVariable = false;
  for (ParameterBinding* binding : writer.step.bindings) {
    chooseArgument(writer, *binding);
    if (!binding->varName.empty()) {
      writer.names.registerSubstitution(binding->name, writer.stepIndex, binding->varName);
      anyVariable = true;
    }
  }
  return anyVariable;
}

const SubstitutionList& noSubstitutions() {
  static const SubstitutionList none;
  return none;
}

// The step's names in its variables' place, for INIT and DISCARD code; and,
// with the texts passed for the parameters without a variable, for the sizes
// and initial values of output locals.  Each list is made in the scratch
// when a text first asks for it, and a text that names no parameter gets
// none.
class StepSubstitutions {
 public:
  StepSubstitutions(const StepEntry& step, StepScratch& scratch, bool anyVariable)
      : step_(step),
        variables_(scratch.variables),
        withArguments_(scratch.withArguments),
        haveVariables_(!anyVariable) {
    variables_.clear();
  }

  const SubstitutionList& forCode(const Directive* code) {
    return directiveNamesAParameter(code, step_) ? variables() : noSubstitutions();
  }
  const SubstitutionList& forOutputLocal(const Parameter& parameter) {
    const bool readsParameters =
        (parameter.isArray() && directiveNamesAParameter(parameter.arraySizeDirective(), step_)) ||
        directiveNamesAParameter(parameter.initialValueDirective(), step_);
    return readsParameters ? withArguments() : noSubstitutions();
  }

 private:
  const SubstitutionList& variables() {
    if (!haveVariables_) {
      for (const ParameterBinding* binding : step_.bindings) {
        if (!binding->varName.empty()) {
          appendSubstitution(variables_, binding->name, binding->varName);
        }
      }
      haveVariables_ = true;
    }
    return variables_;
  }
  const SubstitutionList& withArguments() {
    if (!haveWithArguments_) {
      withArguments_.clear();
      for (const IdentifierSubstitution& each : variables()) {
        appendSubstitution(withArguments_, each.from, each.to);
      }
      appendArgumentSubstitutions(step_, withArguments_);
      haveWithArguments_ = true;
    }
    return withArguments_;
  }

  const StepEntry& step_;
  SubstitutionList& variables_;
  SubstitutionList& withArguments_;
  bool haveVariables_;
  bool haveWithArguments_ = false;
};

// Phase 2: the step's locals, initialisation and clean-up.

// The output's local, declared as the template declares the parameter.
void declareOutputLocal(StepWriter& writer, size_t index, const ParameterBinding& binding,
                        StepSubstitutions& substitutions) {
  const Parameter& parameter = *binding.param;
  // The bindings are the function's parameters in order, unless the caller
  // added some of its own.
  const std::vector<const Parameter*>& parameters = writer.function.parameters;
  if (writer.step.bindings.size() == parameters.size() && parameters[index] == &parameter) {
    writer.localDeclarations += writer.texts.outputLocalStarts[index];
  } else {
    writer.localDeclarations.append(writer.width, ' ');
    parameter.appendOutputLocalDeclarationStart(writer.localDeclarations);
  }
  parameter.appendOutputLocalDeclarationRest(
      binding.varName, substitutions.forOutputLocal(parameter), writer.localDeclarations, ";\n");
}

// A local initialised with `literal`, wrapped as a declaration; the literal
// and dimensions are the scratch's.
void declareInitialisedLocal(StepWriter& writer, const ParameterBinding& binding,
                             std::string_view dimensions) {
  std::string& out = writer.localDeclarations;
  const size_t start = out.size();
  out.append(writer.width, ' ');
  binding.param->appendLocalDeclaration(binding.varName, writer.scratch.literal, dimensions, out);
  wrapDeclarationFrom(out, start, writer.width);
  out += '\n';
}

// The local that holds a configured array or time stamp; a configured
// scalar is passed as a literal and declares nothing.
void declareConfiguredLocal(StepWriter& writer, const ParameterBinding& binding) {
  const Parameter& parameter = *binding.param;
  const VARIANT& value = *binding.configuredValue->value;
  if (parameter.isArray()) {
    writeArrayLiteral(value, writer.place(binding), writer.scratch);
    declareInitialisedLocal(writer, binding, writer.scratch.dimensions);
  } else if (parameter.isTimeStamp()) {
    writeTimeStamp(value, writer.place(binding), writer.scratch.literal);
    declareInitialisedLocal(writer, binding, "");
  }
}

void appendInitAndDiscard(StepWriter& writer, const Parameter& parameter,
                          StepSubstitutions& substitutions) {
  if (const Directive* code = parameter.initDirective()) {
    appendIndentedCode(*code, substitutions.forCode(code), writer.width, writer.initCode);
  }
  if (const Directive* code = parameter.discardDirective()) {
    appendIndentedCode(*code, substitutions.forCode(code), writer.width, writer.discardCode);
    writer.discardCode += '\n';
  }
}

void writeParameterCode(StepWriter& writer, size_t index, const ParameterBinding& binding,
                        StepSubstitutions& substitutions) {
  if (binding.sharesSourceVariable) {
    // The variable, its initialisation and its clean-up belong to the step
    // that declared it.
    return;
  }
  const Parameter& parameter = *binding.param;
  if (parameter.isOutput()) {
    if (!binding.boundToFunctionInput) {
      declareOutputLocal(writer, index, binding, substitutions);
    }
  } else if (binding.configuredValue != nullptr) {
    declareConfiguredLocal(writer, binding);
  }
  appendInitAndDiscard(writer, parameter, substitutions);
}

// Phase 3: the step's statement.

// The template function's call wrapped in the error macro, and an empty line.
void writeCall(StepWriter& writer) {
  std::string& out = writer.bodyCode;
  {
    CallWriter call(out, out.size(), writer.texts.callOpening, 1, 4, 80);
    for (const ParameterBinding* binding : writer.step.bindings) {
      call.addArgument(binding->argument);
    }
    call.finish();
  }
  out.append("\n\n", 2);
}

// The inline template's locals and body: the parameters read what the step
// passes, the locals get names of their own.
void writeInlineBody(StepWriter& writer) {
  SubstitutionList& localSubstitutions = writer.scratch.inlineNames;
  localSubstitutions.clear();
  for (const ParameterBinding* binding : writer.step.bindings) {
    if (!binding->argument.empty()) {
      appendSubstitution(localSubstitutions, binding->name, binding->argument);
    }
  }
  for (const LocalVarDecl* local : writer.function.localVarDecls) {
    IdentifierSubstitution& renamed = localSubstitutions.emplace_back();
    renamed.from = local->name;
    writer.names.makeUniqueName(local->name, renamed.to);
  }
  writer.function.appendLocalVarDeclBlockText(localSubstitutions, writer.localDeclarations);
  const size_t codeStart = writer.bodyCode.size();
  writer.function.appendInlineCodeText(localSubstitutions, writer.bodyCode);
  if (writer.bodyCode.size() != codeStart) {
    writer.bodyCode += '\n';
  }
}

}  // namespace

void instantiateStep(UniqueNames& names, const StepEntry& step, unsigned stepIndex,
                     LookupTable* table, int indent, const std::string& errorMacro,
                     std::string& localDeclarations, std::string& initCode, std::string& bodyCode,
                     std::string& discardCode) {
  StepScratch scratch;
  instantiateStep(names, step, stepIndex, table, indent, errorMacro, localDeclarations, initCode,
                  bodyCode, discardCode, scratch);
}

void instantiateStep(UniqueNames& names, const StepEntry& step, unsigned stepIndex,
                     LookupTable* table, int indent, const std::string& errorMacro,
                     std::string& localDeclarations, std::string& initCode, std::string& bodyCode,
                     std::string& discardCode, StepScratch& scratch) {
  const TemplateFunction& function = *step.function;
  const size_t width = static_cast<size_t>(std::max(indent, 0));
  StepWriter writer{names,
                    step,
                    stepIndex,
                    function,
                    table,
                    width,
                    scratch,
                    functionTexts(scratch, function, errorMacro, width),
                    localDeclarations,
                    initCode,
                    bodyCode,
                    discardCode};
  StepSubstitutions substitutions(step, scratch, chooseArguments(writer));
  for (size_t b = 0; b < step.bindings.size(); ++b) {
    writeParameterCode(writer, b, *step.bindings[b], substitutions);
  }
  if (function.isInline()) {
    writeInlineBody(writer);
  } else {
    writeCall(writer);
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
