#include "engine/step_instantiation.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

#include "engine/configured_values.h"
#include "engine/run_failures.h"
#include "model/directive.h"
#include "model/local_var_decl.h"
#include "model/parameter.h"
#include "platform/text/ascii.h"

namespace CCodeGenerator {
namespace {

// Declarations longer than this are broken after commas.
constexpr size_t kDeclarationWidth = 70;

// Where a value belongs, for the causes of failures; put into words only
// when one happens.
class ParameterPlace final : public ValuePlace {
 public:
  ParameterPlace(uint32_t stepIndex, std::string_view parameterName,
                 const std::string& functionName)
      : stepIndex_(stepIndex), parameterName_(parameterName), functionName_(functionName) {}

  std::string text() const override {
    return "step " + std::to_string(stepIndex_) + ", parameter " +
           quoted(std::string(parameterName_)) + " of " + quoted(functionName_);
  }

 private:
  uint32_t stepIndex_;
  std::string_view parameterName_;
  const std::string& functionName_;
};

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

// The parameter's name in the place of its variable, if it has one: the
// variable, or what it points to when it is the caller's pointer to the
// parameter's value.
void appendVariableSubstitution(SubstitutionList& list, const PlannedParameter& planned) {
  if (planned.variable.empty())
    return;
  IdentifierSubstitution& added = list.emplace_back();
  added.from = planned.parameter->name;
  if (planned.throughPointer)
    added.to = '*';
  added.to += planned.variable;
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

// Appends the directive's value with the substitutions, indented.
void appendIndentedCode(const Directive& code, const SubstitutionList& substitutions,
                        std::string& out) {
  out.append(kStepIndentation, ' ');
  const size_t textStart = out.size();
  code.appendSubstitutedValueText(substitutions, out);
  indentFollowingLines(out, textStart, kStepIndentation);
}

// The texts of the function's steps that are the same for each, made once
// per run for each function.
const StepScratch::FunctionTexts& functionTexts(StepScratch& scratch,
                                                const TemplateFunction& function,
                                                const std::string& errorMacro) {
  if (scratch.lastFunction == &function && scratch.textsMacro == errorMacro) {
    return *scratch.lastTexts;
  }
  if (scratch.textsMacro != errorMacro) {
    scratch.functionTexts.clear();
    scratch.textsMacro = errorMacro;
  }
  auto texts = scratch.functionTexts.find(&function);
  if (texts == scratch.functionTexts.end()) {
    texts = scratch.functionTexts.try_emplace(&function, function, errorMacro).first;
  }
  scratch.lastFunction = &function;
  scratch.lastTexts = &texts->second;
  return texts->second;
}

// The literal of the configured value of planned parameter `index`.
void writeConfiguredLiteral(const StepWriting& writing, uint32_t index, uint32_t stepIndex,
                            StepScratch& scratch, std::string& out) {
  const PlannedParameter& planned = writing.plan.parameters[index];
  const PlannedStep& step = writing.plan.steps[stepIndex];
  const ParameterPlace where{stepIndex, planned.parameter->name, step.function->getName()};
  if (writeScalarValue(writing.table, *planned.parameter, *writing.task.values[planned.value].value,
                       where, out, &scratch.realLiterals))
    scratch.written.addTableName(out);
}

// The step whose planned parameters include `index`.
uint32_t stepOfParameter(const GenerationPlan& plan, uint32_t index) {
  const auto after = std::upper_bound(
      plan.steps.begin(), plan.steps.end(), index,
      [](uint32_t wanted, const PlannedStep& step) { return wanted < step.firstParameter; });
  return static_cast<uint32_t>(after - plan.steps.begin()) - 1;
}

}  // namespace

StepScratch::FunctionTexts::FunctionTexts(const TemplateFunction& function,
                                          const std::string& errorMacro)
    : callOpening(errorMacro, function.getName(), 1, 4) {
  outputLocalStarts.reserve(function.parameters.size());
  for (const Parameter* parameter : function.parameters) {
    std::string& start = outputLocalStarts.emplace_back(kStepIndentation, ' ');
    if (parameter->isOutput()) {
      parameter->appendOutputLocalDeclarationStart(start);
    }
  }
}

void appendPlannedArgument(const StepWriting& writing, uint32_t index, StepScratch& scratch,
                           std::string& out) {
  const PlannedArgument& argument = writing.plan.parameters[index].argument;
  if (argument.isLiteral) {
    // A literal that feeds later steps was written for its own step first.
    const uint32_t step = stepOfParameter(writing.plan, argument.of);
    if (out.empty()) {
      writeConfiguredLiteral(writing, argument.of, step, scratch, out);
    } else {
      std::string literal;
      writeConfiguredLiteral(writing, argument.of, step, scratch, literal);
      out += literal;
    }
    return;
  }
  if (argument.address)
    out += '&';
  if (argument.dereference)
    out += '*';
  out += writing.plan.nameOf(argument);
}

namespace {

// One step as it is being written: what its phases read, and the texts
// they append to.
struct StepWriter {
  const StepWriting& writing;
  const uint32_t stepIndex;
  const PlannedStep& step;
  const std::span<const PlannedParameter> parameters;
  const TemplateFunction& function;
  StepScratch& scratch;
  const StepScratch::FunctionTexts& texts;
  StepTexts& out;

  ParameterPlace place(const PlannedParameter& planned) const {
    return {stepIndex, planned.parameter->name, function.getName()};
  }
  const VARIANT* configuredValue(const PlannedParameter& planned) const {
    return writing.task.values[planned.value].value;
  }
};

// Phase 1: what the step passes for each parameter.  A configured value
// that a function input replaces is not written.
void writeArguments(StepWriter& writer) {
  std::vector<std::string>& arguments = writer.scratch.arguments;
  if (arguments.size() < writer.parameters.size())
    arguments.resize(writer.parameters.size());
  for (size_t p = 0; p < writer.parameters.size(); ++p) {
    const PlannedParameter& planned = writer.parameters[p];
    std::string& argument = arguments[p];
    argument.clear();
    if (planned.value != kNoIndex && planned.binding == Binding::kConfigured) {
      if (writer.configuredValue(planned) == nullptr) {
        failRun(writer.place(planned).text() + " is configured without a value");
      }
      if (planned.argument.isLiteral) {
        if (writeScalarValue(writer.writing.table, *planned.parameter,
                             *writer.configuredValue(planned), writer.place(planned), argument,
                             &writer.scratch.realLiterals))
          writer.scratch.written.addTableName(argument);
        continue;
      }
    }
    if (planned.argument.isLiteral) {
      appendPlannedArgument(writer.writing, writer.step.firstParameter + static_cast<uint32_t>(p),
                            writer.scratch, argument);
    } else {
      if (planned.argument.address)
        argument += '&';
      if (planned.argument.dereference)
        argument += '*';
      argument += writer.writing.plan.nameOf(planned.argument);
    }
  }
}

const SubstitutionList& noSubstitutions() {
  static const SubstitutionList none;
  return none;
}

// The step's names in the place of what they stand for, for the texts of its
// directives (INIT, DISCARD, and the sizes and initial values of locals): a
// parameter with a variable reads the variable (`*cref` for a variable that
// is the caller's pointer to it), one without reads the text the step passes
// for it, as one operand.  The list is made in the scratch when a text first
// asks for it, and a text that names no parameter gets none.
class StepSubstitutions {
 public:
  explicit StepSubstitutions(const StepWriter& writer) : writer_(writer) {}

  const SubstitutionList& forCode(const Directive* code) {
    return directiveNamesAParameter(code, writer_.writing.plan, writer_.stepIndex)
               ? withArguments()
               : noSubstitutions();
  }
  const SubstitutionList& forOutputLocal(const Parameter& parameter) {
    const bool readsParameters =
        (parameter.isArray() && directiveNamesAParameter(parameter.arraySizeDirective(),
                                                         writer_.writing.plan, writer_.stepIndex)) ||
        directiveNamesAParameter(parameter.initialValueDirective(), writer_.writing.plan,
                                 writer_.stepIndex);
    return readsParameters ? withArguments() : noSubstitutions();
  }
  const SubstitutionList& forArraySize(const Parameter& parameter) {
    return directiveNamesAParameter(parameter.arraySizeDirective(), writer_.writing.plan,
                                    writer_.stepIndex)
               ? withArguments()
               : noSubstitutions();
  }

 private:
  const SubstitutionList& variables() {
    SubstitutionList& list = writer_.scratch.variables;
    if (!haveVariables_) {
      list.clear();
      for (const PlannedParameter& planned : writer_.parameters)
        appendVariableSubstitution(list, planned);
      haveVariables_ = true;
    }
    return list;
  }
  const SubstitutionList& withArguments() {
    SubstitutionList& list = writer_.scratch.withArguments;
    if (!haveWithArguments_) {
      list.clear();
      for (const IdentifierSubstitution& each : variables()) {
        appendSubstitution(list, each.from, each.to);
      }
      appendArgumentOperands(list);
      haveWithArguments_ = true;
    }
    return list;
  }
  void appendArgumentOperands(SubstitutionList& list) const {
    for (size_t p = 0; p < writer_.parameters.size(); ++p) {
      const std::string& argument = writer_.scratch.arguments[p];
      if (writer_.parameters[p].variable.empty() && !argument.empty()) {
        IdentifierSubstitution& added = list.emplace_back();
        added.from = writer_.parameters[p].parameter->name;
        writeOperand(argument, added.to);
      }
    }
  }

  const StepWriter& writer_;
  bool haveVariables_ = false;
  bool haveWithArguments_ = false;
};

// Phase 2: the step's locals, initialisation and clean-up.

// From the end of the step's text `text` on, when the run keeps origins:
// the step and the template's line `line`, its lines one for one when
// `copied`.
void markOrigin(StepWriter& writer, OriginMarks StepTexts::Origins::*marks,
                const std::string& text, int32_t line) {
  if (writer.out.origins != nullptr)
    (writer.out.origins.get()->*marks).mark(text, {writer.stepIndex, line});
}

// Marks the lines of the step's text `text` from `from` on with the
// template's lines that `lines` gives for them, when the run keeps origins.
template <typename Lines>
void markCopiedLines(StepWriter& writer, OriginMarks StepTexts::Origins::*marks,
                     const std::string& text, size_t from, Lines lines) {
  if (writer.out.origins != nullptr && text.size() > from)
    markWrittenLines(writer.out.origins.get()->*marks, text, from, lines(), writer.stepIndex);
}

// The output's local, declared as the template declares the parameter.
void declareOutputLocal(StepWriter& writer, size_t index, const PlannedParameter& planned,
                        StepSubstitutions& substitutions) {
  const Parameter& parameter = *planned.parameter;
  WrittenNames& written = writer.scratch.written;
  written.addType(&parameter);
  if (parameter.declarationReadsSubstitutions())
    written.addDirective(parameter.arraySizeDirective());
  if (parameter.initialValueDirective() != nullptr)
    written.addDirective(parameter.initialValueDirective());
  markOrigin(writer, &StepTexts::Origins::localDeclarations, writer.out.localDeclarations,
             parameter.line);
  writer.out.localDeclarations += writer.texts.outputLocalStarts[index];
  parameter.appendOutputLocalDeclarationRest(planned.variable,
                                             substitutions.forOutputLocal(parameter),
                                             writer.out.localDeclarations, ";\n");
}

// A local initialised with `literal`, wrapped as a declaration; the literal
// and dimensions are the scratch's.
void declareInitialisedLocal(StepWriter& writer, const PlannedParameter& planned,
                             std::string_view dimensions) {
  std::string& out = writer.out.localDeclarations;
  const size_t start = out.size();
  markOrigin(writer, &StepTexts::Origins::localDeclarations, out, planned.parameter->line);
  writer.scratch.written.addType(planned.parameter);
  out.append(kStepIndentation, ' ');
  planned.parameter->appendLocalDeclaration(planned.variable, writer.scratch.literal, dimensions,
                                            out);
  wrapDeclarationFrom(out, start, kStepIndentation);
  out += '\n';
}

// The local that holds a configured array or time stamp; a configured
// scalar is passed as a literal and declares nothing.  A string for a
// `char` array is declared with the parameter's ARRAY_SIZE, or without a
// size, which the string then gives.
void declareConfiguredLocal(StepWriter& writer, const PlannedParameter& planned,
                            StepSubstitutions& substitutions) {
  const Parameter& parameter = *planned.parameter;
  const VARIANT& value = *writer.configuredValue(planned);
  StepScratch& scratch = writer.scratch;
  switch (valueUseOf(parameter)) {
    case ValueUse::kArray:
      if (writeArrayValue(parameter, value, writer.place(planned), scratch.literal,
                          scratch.dimensions) &&
          parameter.arraySizeDirective() != nullptr) {
        scratch.written.addDirective(parameter.arraySizeDirective());
        scratch.dimensions = '[';
        parameter.arraySizeDirective()->appendSubstitutedValueText(
            substitutions.forArraySize(parameter), scratch.dimensions);
        scratch.dimensions += ']';
      }
      declareInitialisedLocal(writer, planned, scratch.dimensions);
      return;
    case ValueUse::kTimeStamp:
      writeTimeStampValue(value, writer.place(planned), scratch.literal);
      declareInitialisedLocal(writer, planned, "");
      return;
    default:
      return;
  }
}

void appendInitAndDiscard(StepWriter& writer, const Parameter& parameter,
                          StepSubstitutions& substitutions) {
  if (const Directive* code = parameter.initDirective()) {
    markOrigin(writer, &StepTexts::Origins::initCode, writer.out.initCode, code->keyLine);
    appendIndentedCode(*code, substitutions.forCode(code), writer.out.initCode);
    writer.scratch.written.addDirective(code);
  }
  if (const Directive* code = parameter.discardDirective()) {
    markOrigin(writer, &StepTexts::Origins::discardCode, writer.out.discardCode, code->keyLine);
    appendIndentedCode(*code, substitutions.forCode(code), writer.out.discardCode);
    writer.out.discardCode += '\n';
    writer.scratch.written.addDirective(code);
  }
}

void writeParameterCode(StepWriter& writer, size_t index, const PlannedParameter& planned,
                        StepSubstitutions& substitutions) {
  if (planned.binding == Binding::kSharesSource) {
    // The variable, its initialisation and its clean-up belong to the step
    // that declared it.
    return;
  }
  const Parameter& parameter = *planned.parameter;
  if (parameter.isOutput()) {
    if (planned.binding != Binding::kFunctionInput) {
      declareOutputLocal(writer, index, planned, substitutions);
    }
  } else if (planned.value != kNoIndex && planned.binding == Binding::kConfigured) {
    // A value that a function input replaces declares nothing.
    declareConfiguredLocal(writer, planned, substitutions);
  }
  appendInitAndDiscard(writer, parameter, substitutions);
}

// Phase 3: the step's statement.

// The template function's call wrapped in the error macro, and an empty line.
void writeCall(StepWriter& writer) {
  std::string& out = writer.out.bodyCode;
  if (writer.out.origins != nullptr) {
    int line = 0;
    int column = 0;
    writer.function.getPosition(line, column);
    markOrigin(writer, &StepTexts::Origins::bodyCode, out, line);
  }
  {
    CallWriter call(out, out.size(), writer.texts.callOpening, 1, 4, 80);
    for (size_t p = 0; p < writer.parameters.size(); ++p) {
      call.addArgument(writer.scratch.arguments[p]);
    }
    call.finish();
  }
  out.append("\n\n", 2);
}

// The inline template's locals and body: the parameters read what the step
// passes, the locals their own names.
void writeInlineBody(StepWriter& writer) {
  SubstitutionList& localSubstitutions = writer.scratch.inlineNames;
  localSubstitutions.clear();
  for (size_t p = 0; p < writer.parameters.size(); ++p) {
    const std::string& argument = writer.scratch.arguments[p];
    if (!argument.empty()) {
      appendSubstitution(localSubstitutions, writer.parameters[p].parameter->name, argument);
    }
  }
  const std::span<const std::string_view> names = writer.writing.plan.localsOf(writer.stepIndex);
  for (size_t l = 0; l < names.size(); ++l) {
    appendSubstitution(localSubstitutions, writer.function.localVarDecls[l]->name, names[l]);
  }
  const size_t localsStart = writer.out.localDeclarations.size();
  writer.function.appendLocalVarDeclBlockText(localSubstitutions, writer.out.localDeclarations);
  markCopiedLines(writer, &StepTexts::Origins::localDeclarations, writer.out.localDeclarations,
                  localsStart, [&] { return writer.function.localVarDeclLines(); });
  std::string& code = writer.out.bodyCode;
  const size_t codeStart = code.size();
  markOrigin(writer, &StepTexts::Origins::bodyCode, code, 0);
  // Code that ends in a control statement without braces is put in a block
  // of its own: what follows it, indented otherwise, looks guarded by it.
  const bool inBlock = writer.function.inlineCodeEndsUnbraced();
  if (inBlock) {
    code.append(kStepIndentation, ' ');
    code += "{\n";
  }
  const size_t textStart = code.size();
  writer.function.appendInlineCodeText(localSubstitutions, code);
  markCopiedLines(writer, &StepTexts::Origins::bodyCode, code, textStart,
                  [&] { return writer.function.inlineCodeLines(); });
  markOrigin(writer, &StepTexts::Origins::bodyCode, code, 0);
  if (inBlock) {
    if (code.size() != textStart && code.back() != '\n')
      code += '\n';
    code.append(kStepIndentation, ' ');
    code += "}\n";
  }
  if (code.size() != codeStart) {
    code += '\n';
  }
}

}  // namespace

void instantiateStep(const StepWriting& writing, uint32_t stepIndex, StepTexts& out,
                     StepScratch& scratch) {
  const PlannedStep& step = writing.plan.steps[stepIndex];
  const TemplateFunction& function = *step.function;
  StepWriter writer{writing,
                    stepIndex,
                    step,
                    writing.plan.parametersOf(stepIndex),
                    function,
                    scratch,
                    functionTexts(scratch, function, writing.errorMacro),
                    out};
  writeArguments(writer);
  StepSubstitutions substitutions(writer);
  for (size_t p = 0; p < writer.parameters.size(); ++p) {
    writeParameterCode(writer, p, writer.parameters[p], substitutions);
  }
  if (function.isInline()) {
    writeInlineBody(writer);
  } else {
    writeCall(writer);
  }
}

bool directiveNamesAParameter(const Directive* directive, const GenerationPlan& plan,
                              uint32_t stepIndex) {
  if (directive == nullptr)
    return false;
  const std::span<const PlannedParameter> parameters = plan.parametersOf(stepIndex);
  return directive->anyIdentifier([&](std::string_view name) {
    for (const PlannedParameter& planned : parameters) {
      if (planned.parameter->name == name) {
        return true;
      }
    }
    return false;
  });
}

void appendStepSubstitutions(const StepWriting& writing, uint32_t stepIndex, StepScratch& scratch,
                             SubstitutionList& out) {
  const std::span<const PlannedParameter> parameters = writing.plan.parametersOf(stepIndex);
  for (const PlannedParameter& planned : parameters)
    appendVariableSubstitution(out, planned);
  std::string argument;
  const uint32_t first = writing.plan.steps[stepIndex].firstParameter;
  for (uint32_t p = 0; p < parameters.size(); ++p) {
    if (!parameters[p].variable.empty())
      continue;
    argument.clear();
    appendPlannedArgument(writing, first + p, scratch, argument);
    if (!argument.empty()) {
      IdentifierSubstitution& added = out.emplace_back();
      added.from = parameters[p].parameter->name;
      writeOperand(argument, added.to);
    }
  }
}

}  // namespace CCodeGenerator
