#include "host/check/task_check.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "engine/configured_values.h"
#include "engine/generation_plan.h"
#include "engine/run_failures.h"
#include "engine/task.h"
#include "frontend/declared_names.h"
#include "frontend/error_manager.h"
#include "frontend/parse_template.h"
#include "frontend/template_check.h"
#include "frontend/template_lint.h"
#include "host/check/diagnostic_format.h"
#include "host/check/generator_view.h"
#include "host/task/json_place.h"
#include "host/task/task_file.h"
#include "model/directive.h"
#include "model/lookup_table.h"
#include "model/name_conversion.h"
#include "model/parameter.h"
#include "model/run_failure.h"
#include "model/spelling_suggestion.h"
#include "model/template_function.h"
#include "model/value_fit.h"
#include "model/value_literal.h"
#include "platform/regular_file.h"
#include "platform/text/ascii.h"

namespace OrvekHost {
namespace {

using CCodeGenerator::Binding;
using CCodeGenerator::CCodeGenException;
using CCodeGenerator::declaredTypeText;
using CCodeGenerator::Directive;
using CCodeGenerator::equalsIgnoringAsciiCase;
using CCodeGenerator::GenerationPlan;
using CCodeGenerator::kNoIndex;
using CCodeGenerator::LookupTable;
using CCodeGenerator::NameOwner;
using CCodeGenerator::Parameter;
using CCodeGenerator::PlannedEntry;
using CCodeGenerator::PlannedParameter;
using CCodeGenerator::PlanNote;
using CCodeGenerator::Template;
using CCodeGenerator::TemplateFunction;
namespace DirectiveKey = CCodeGenerator::DirectiveKey;
using LinkPart = TaskPlaces::LinkPart;
using EntryPart = TaskPlaces::EntryPart;

using CCodeGenerator::quoted;

// "; did you mean "tolerance"?" when a candidate is close to `name`.
std::string suggestion(const std::string& name, const std::vector<std::string>& candidates) {
  const std::optional<std::string> closest = CCodeGenerator::closestName(name, candidates);
  return closest ? "; did you mean " + quoted(*closest) + "?" : "";
}

// A template path of the task as the module's file name of it.
std::string fileName(std::string_view path) {
  std::string out;
  CCodeGenerator::NameConversion().pathFromUtf8(path, out);
  return out;
}

// Why a file cannot be read, empty when it can.  A FIFO or a device is not
// opened for reading, so that the check never waits for one.
std::string unreadableReason(const std::string& path) {
  CCodeGenerator::RegularFile file(path);
  if (!file.isOpen())
    return file.reason();
  char byte = 0;
  if (::pread(file.descriptor(), &byte, 1, 0) < 0)
    return std::strerror(errno);
  return "";
}

bool sameFile(std::string_view a, std::string_view b) {
  std::error_code error;
  return a == b || (std::filesystem::equivalent(a, b, error) && !error);
}

// The records of one check of a task, each at its place in the task file.
struct Findings {
  const std::string& taskFileName;
  CCodeGenerator::DiagnosticCollector records;

  void error(const std::string& path, const std::string& message) {
    records.atPath(CCodeGenerator::Severity::kError, taskFileName, path, message);
  }
  void warning(const std::string& path, const std::string& message) {
    records.atPath(CCodeGenerator::Severity::kWarning, taskFileName, path, message);
  }
  bool hasErrors() const { return records.hasErrors(); }
};

// The first step's lookup table, read as the generator reads it.
struct TableFile {
  std::string path;  // empty when the template's path holds no ".c"
  std::string unreadable;
  LookupTable table;
};

TableFile readTable(const std::string& templatePath) {
  TableFile file;
  file.path = CCodeGenerator::lookupTablePath(templatePath);
  if (!file.path.empty() && FAILED(file.table.readFile(file.path))) {
    file.unreadable = unreadableReason(file.path);
    if (file.unreadable.empty())
      file.unreadable = "it cannot be read";
  }
  return file;
}

std::vector<std::string> parameterNames(const TemplateFunction& function) {
  std::vector<std::string> names;
  for (const Parameter* parameter : function.parameters)
    names.push_back(parameter->name);
  return names;
}

std::string noSuchParameter(const TemplateFunction& function, size_t stepIndex,
                            const std::string& shownName, const std::string& name) {
  return "the template function " + quoted(function.getName()) + " of step " +
         std::to_string(stepIndex) + " has no parameter " + quoted(shownName) +
         suggestion(name, parameterNames(function));
}

bool hasDirective(const Parameter& parameter, const char* key) {
  return parameter.directive(key) != nullptr;
}

// ---------------------------------------------------------------------------
// The task as the generator sees it, and the plan of it against the template.

struct CheckContext {
  CheckContext(const TaskFile& file, const Template& templateFile, const std::string& taskFileName)
      : file(file.task()),
        places(file.places()),
        templateFile(templateFile),
        writtenFunctionName(file.functionName().value_or("MyFunction")),
        functionNamePlace(file.functionName() ? "functionName" : ""),
        functionName(fileName(writtenFunctionName)),
        view(this->file, CCodeGenerator::NameConversion()),
        task(view.task()),
        plan(CCodeGenerator::planGeneration(templateFile, this->task, functionName)),
        templateName(this->file.templatePathOf(this->file.steps[0])),
        findings{taskFileName, {}} {}

  const CCodeGenerator::Task& file;  // as the file writes it, for messages
  const TaskPlaces& places;
  const Template& templateFile;
  // The generated function's name as the file writes it (or the module's
  // default), its place ("" when the file leaves it out), and as the
  // generator gets it: its 8-bit text, kept as it is.
  const std::string writtenFunctionName;
  const std::string functionNamePlace;
  const std::string functionName;
  const GeneratorView view;
  const CCodeGenerator::Task& task;  // as the generator sees it
  const GenerationPlan plan;
  const std::string templateName;  // the first step's template, for messages
  Findings findings;
  // The texts of the real values checked lately: a task has few distinct ones.
  CCodeGenerator::RealLiteralCache realLiterals;

  size_t stepCount() const { return task.steps.size(); }
  const TemplateFunction* function(size_t s) const { return plan.steps[s].function; }
  // The generator's name for a name of the task, and the file's.
  std::string name(CCodeGenerator::NameId id) const { return task.names[id]; }
  std::string written(CCodeGenerator::NameId id) const { return file.names[id]; }

  // Whether step s takes its template from the first step's file.
  bool inFirstTemplate(size_t s) {
    const uint32_t path = task.steps[s].templatePath;
    if (path == task.steps[0].templatePath)
      return true;
    const auto [entry, isNew] = sameTemplate_.try_emplace(path, false);
    if (isNew)
      entry->second =
          sameFile(task.templatePaths[task.steps[0].templatePath], task.templatePaths[path]);
    return entry->second;
  }

  const TableFile& table() {
    if (!table_)
      table_ = readTable(task.templatePathOf(task.steps[0]));
    return *table_;
  }

  // What the template and its headers declare, read when a check first asks.
  const CCodeGenerator::DeclaredNames& declared() {
    if (!declared_)
      declared_.emplace(templateFile);
    return *declared_;
  }

 private:
  std::unordered_map<uint32_t, bool> sameTemplate_;
  std::optional<TableFile> table_;
  std::optional<CCodeGenerator::DeclaredNames> declared_;
};

// ---------------------------------------------------------------------------
// Errors: the plan's notes of what the generator would get wrong or fail on,
// each at its place in the task file.

void reportStepNote(CheckContext& context, const PlanNote& note) {
  const size_t s = note.step;
  const TemplateFunction* function = context.function(s);
  const CCodeGenerator::TaskStep& planned = context.task.steps[s];
  switch (note.kind) {
    case PlanNote::Kind::kUndefinedFunction:
      context.findings.error(context.places.stepFunction(s),
                             CCodeGenerator::undefinedTemplateFunctionCause(
                                 context.templateFile, s, context.written(planned.function),
                                 context.name(planned.function), context.templateName));
      return;
    case PlanNote::Kind::kValueNamesNoParameter: {
      const CCodeGenerator::NameId parameter = context.task.valuesOf(planned)[note.index].parameter;
      context.findings.error(
          context.places.valueParameter(s, note.index),
          noSuchParameter(*function, s, context.written(parameter), context.name(parameter)));
      return;
    }
    case PlanNote::Kind::kSecondValue:
      context.findings.error(
          context.places.valueParameter(s, note.index),
          "the parameter " +
              quoted(context.plan
                         .parameters[context.plan.valueTargets[planned.firstValue + note.index]]
                         .parameter->name) +
              " already has a value at " + context.places.valueParameter(s, note.first) +
              "; the generator takes the first and ignores this one");
      return;
    case PlanNote::Kind::kLinkNamesNoParameter: {
      const CCodeGenerator::NameId parameter = context.task.linksOf(planned)[note.index].parameter;
      context.findings.error(
          context.places.link(s, note.index, LinkPart::parameter),
          noSuchParameter(*function, s, context.written(parameter), context.name(parameter)));
      return;
    }
    case PlanNote::Kind::kValueAndLink: {
      const CCodeGenerator::NameId parameter = context.task.linksOf(planned)[note.index].parameter;
      context.findings.error(
          context.places.link(s, note.index, LinkPart::link),
          "the parameter " + quoted(context.written(parameter)) + " has a value at " +
              context.places.valueParameter(s, note.first) +
              " and this link; the generator takes the value and ignores the link: remove "
              "one of them");
      return;
    }
    case PlanNote::Kind::kSecondLink:
      context.findings.error(
          context.places.link(s, note.index, LinkPart::parameter),
          "the parameter " +
              quoted(
                  context.plan.parameters[context.plan.linkTargets[planned.firstLink + note.index]]
                      .parameter->name) +
              " is already linked at " + context.places.link(s, note.first, LinkPart::link) +
              "; the generator takes the first link and ignores this one");
      return;
    default:
      break;
  }
  // The link's source.
  const CCodeGenerator::TaskLink& link = context.task.linksOf(planned)[note.index];
  const std::string what =
      "step " + std::to_string(s) + " links " + quoted(context.written(link.parameter)) + " to ";
  const char* const unlinked =
      "; only an earlier step can feed a parameter, and the generator treats it as unlinked";
  const std::string fromStep = context.places.link(s, note.index, LinkPart::fromStep);
  switch (note.kind) {
    case PlanNote::Kind::kLinkFromNoStep:
      context.findings.error(fromStep, what + "step " + std::to_string(link.fromStep) + ", but " +
                                           CCodeGenerator::stepRangeText(context.stepCount()));
      return;
    case PlanNote::Kind::kLinkFromItself:
      context.findings.error(fromStep, what + "itself" + unlinked);
      return;
    case PlanNote::Kind::kLinkFromLaterStep:
      context.findings.error(fromStep,
                             what + "the later step " + std::to_string(link.fromStep) + unlinked);
      return;
    case PlanNote::Kind::kLinkFromNoParameter:
      context.findings.error(context.places.link(s, note.index, LinkPart::from),
                             noSuchParameter(*context.function(link.fromStep), link.fromStep,
                                             context.written(link.from), context.name(link.from)));
      return;
    default:
      return;
  }
}

// An input or output of the task that names a parameter its step's function
// does not have, or that the generated function cannot have as the task
// names it; the generated function's name.  A step that does not exist is
// the generator's to report, and so is a size entry that stands for nothing.
void reportEntryNote(CheckContext& context, const PlanNote& note) {
  if (note.kind == PlanNote::Kind::kFunctionNameTaken) {
    context.findings.error(context.functionNamePlace,
                           CCodeGenerator::nameNoteCause(context.templateFile, context.plan, note,
                                                         "", context.writtenFunctionName));
    return;
  }
  const std::vector<PlannedEntry>& entries =
      note.isOutput ? context.plan.outputs : context.plan.inputs;
  const PlannedEntry& entry = entries[note.index];
  if (entry.addedForSize)
    return;
  const CCodeGenerator::TaskEntry& requested =
      note.isOutput ? context.task.outputs[entry.origin] : context.task.inputs[entry.origin];
  const auto place = [&](const PlannedEntry& of, bool isOutput, EntryPart part) {
    return isOutput ? context.places.output(of.origin, part)
                    : context.places.input(of.origin, part);
  };
  const std::string name = context.written(requested.name);
  switch (note.kind) {
    case PlanNote::Kind::kEntryNamesNoParameter:
      context.findings.error(
          place(entry, note.isOutput, EntryPart::parameter),
          noSuchParameter(*context.function(entry.step), entry.step,
                          context.written(requested.parameter), std::string(entry.parameterName)));
      return;
    case PlanNote::Kind::kOutputNotOut:
      context.findings.error(place(entry, true, EntryPart::parameter),
                             CCodeGenerator::nameNoteCause(context.templateFile, context.plan, note,
                                                           name, context.writtenFunctionName));
      return;
    case PlanNote::Kind::kInputNamedLikeErrorVariable:
    case PlanNote::Kind::kEntryNamedLikeMacro:
    case PlanNote::Kind::kEntryNamedLikeKeyword:
    case PlanNote::Kind::kEntryNamedLikeFunction:
      context.findings.error(place(entry, note.isOutput, EntryPart::name),
                             CCodeGenerator::nameNoteCause(context.templateFile, context.plan, note,
                                                           name, context.writtenFunctionName));
      return;
    case PlanNote::Kind::kOutputNamedLikeOutput:
    case PlanNote::Kind::kOutputNamedLikeInput: {
      const bool likeInput = note.kind == PlanNote::Kind::kOutputNamedLikeInput;
      const PlannedEntry& first = likeInput ? context.plan.inputs[note.first] : entries[note.first];
      const CCodeGenerator::TaskEntry& firstRequested =
          likeInput ? context.task.inputs[first.origin] : context.task.outputs[first.origin];
      context.findings.error(
          place(entry, true, EntryPart::name),
          "the output " + quoted(name) + " is named like the " +
              (likeInput ? "function input " : "output ") +
              quoted(context.written(firstRequested.name)) + " at " +
              place(first, !likeInput, EntryPart::name) +
              " (names match ignoring case), so the generated function would call it " +
              quoted(std::string(entry.finalName)) + "; give it a name of its own");
      return;
    }
    case PlanNote::Kind::kInputsDifferInCase: {
      const PlannedEntry& first = context.plan.inputs[note.first];
      context.findings.error(
          place(entry, false, EntryPart::name),
          "the function input " + quoted(name) + " differs from the input " +
              quoted(context.written(context.task.inputs[first.origin].name)) + " at " +
              place(first, false, EntryPart::name) +
              " only in case, so the generated function would have two parameters where the "
              "task's names match ignoring case; write them alike to share one input, or name "
              "them apart");
      return;
    }
    default:
      return;
  }
}

[[gnu::noinline]] void reportOtherTemplate(CheckContext& context, size_t s) {
  context.findings.error(context.places.stepTemplate(s),
                         "step " + std::to_string(s) + " names the template file " +
                             context.file.templatePathOf(context.file.steps[s]) +
                             ", but the generator takes every step from the first step's "
                             "template file " +
                             context.templateName);
}

bool isEntryNote(const PlanNote& note) {
  return note.isOfEntryOrName();
}

// A value's place in the check's messages; the task file's place goes with it.
class CheckedValuePlace final : public CCodeGenerator::ValuePlace {
 public:
  CheckedValuePlace(const std::string& parameter, const std::string& function)
      : parameter_(parameter), function_(function) {}
  std::string text() const override {
    return "the parameter " + quoted(parameter_) + " of " + quoted(function_);
  }

 private:
  const std::string& parameter_;
  const std::string& function_;
};

// The errors in the order of the task: step by step its template file and
// the plan's notes on it, then the function's inputs and outputs.
void checkSteps(CheckContext& context) {
  const std::vector<PlanNote>& notes = context.plan.notes;
  size_t next = 0;
  for (size_t s = 0; s < context.stepCount(); ++s) {
    if (s != 0 && !context.inFirstTemplate(s)) [[unlikely]]
      reportOtherTemplate(context, s);
    for (; next < notes.size() && !isEntryNote(notes[next]) && notes[next].step == s; ++next)
      reportStepNote(context, notes[next]);
  }
  for (; next < notes.size(); ++next)
    reportEntryNote(context, notes[next]);
}

// ---------------------------------------------------------------------------
// Configured values against their parameters.

// A value's C literal when it is a whole number of at most nine digits.
std::optional<long> wholeNumber(const std::string& text) {
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  return std::stol(text);
}

std::optional<long> literalNumber(const VARIANT& value) {
  std::string literal;
  try {
    CCodeGenerator::writeValueLiteral(value, literal);
  } catch (const CCodeGenerator::RunFailure&) {
    return std::nullopt;
  }
  return wholeNumber(literal);
}

void checkOutValue(CheckContext& context, size_t s, size_t i, const Parameter& parameter,
                   Findings& out) {
  if (!parameter.isOutput())
    return;
  out.warning(context.places.valueParameter(s, i),
              quoted(parameter.name) + " is an OUT parameter of " +
                  quoted(context.function(s)->getName()) + ", so its value has no effect");
}

// What a scalar value is, for messages.
std::string scalarKind(const VARIANT& value) {
  if (value.vt == VT_BSTR)
    return "a string";
  return value.vt == VT_BOOL ? "a boolean" : "a number";
}

bool isEmptyArray(const VARIANT& value) {
  if ((value.vt & VT_ARRAY) == 0 || value.parray == nullptr)
    return false;
  for (uint32_t d = 1; d <= SafeArrayGetDim(value.parray); ++d) {
    int32_t lower = 0;
    int32_t upper = 0;
    if (SUCCEEDED(SafeArrayGetLBound(value.parray, d, &lower)) &&
        SUCCEEDED(SafeArrayGetUBound(value.parray, d, &upper)) && upper < lower)
      return true;
  }
  return SafeArrayGetDim(value.parray) == 0;
}

// "element 2 of the array, 2.5," or "element [1][0] of the array, 2.5,"
// or "2.5": the number that does not fit, and where it is.
std::string misfitNumber(const CCodeGenerator::ValueMisfit& misfit) {
  if (!misfit.inElement)
    return misfit.number;
  const std::string place = misfit.dimensions == 2 ? "[" + std::to_string(misfit.index[0]) + "][" +
                                                         std::to_string(misfit.index[1]) + "]"
                                                   : std::to_string(misfit.index[0]);
  return "element " + place + " of the array, " + misfit.number + ",";
}

std::string misfitMessage(const CCodeGenerator::ValueMisfit& misfit, const Parameter& parameter,
                          const VARIANT& value) {
  using Kind = CCodeGenerator::ValueMisfit::Kind;
  const std::string name = quoted(parameter.name);
  const std::string declared = "declared " + declaredTypeText(parameter);
  switch (misfit.kind) {
    case Kind::kNone:
      break;
    case Kind::kStringForNonString:
      return "a string cannot be the value of " + name + ", " + declared +
             "; only a char pointer or a char array takes one";
    case Kind::kArrayForScalar:
      return std::string(isEmptyArray(value) ? "an empty array" : "an array") +
             " cannot be the value of " + name + ", " + declared +
             ", which is neither an array nor a pointer";
    case Kind::kScalarForArray:
      return name + " is an array (" + declared + "), so its value must be an array, not " +
             scalarKind(value);
    case Kind::kTwoDimensionsForOne:
      return "the value is a two-dimensional array, but " + name + " (" + declared +
             ") has one dimension";
    case Kind::kOneDimensionForTwo:
      return "the value is a one-dimensional array, but " + name + " (" + declared +
             ") has two dimensions";
    case Kind::kNumberForNonNumber:
      return parameter.pointerLevel > 0
                 ? scalarKind(value) + " other than 0 cannot be the value of " + name + ", " +
                       declared + ", a pointer"
                 : scalarKind(value) + " cannot be the value of " + name + ", " + declared +
                       ", a structure";
    case Kind::kFraction:
      return misfitNumber(misfit) + " has a fractional part, but " + name + " is " + declared +
             ", an integer type";
    case Kind::kOutOfRange:
      return misfitNumber(misfit) + " is out of the range of " + name + ", " + declared + " (" +
             std::to_string(misfit.type.minimum) + " to " + std::to_string(misfit.type.maximum) +
             ")";
  }
  return "";
}

// A value that the parameter's C type cannot hold.
bool checkValueKind(CheckContext& context, size_t s, size_t i, const Parameter& parameter,
                    const VARIANT& value, Findings& out) {
  const CCodeGenerator::ValueMisfit misfit = CCodeGenerator::valueMisfit(parameter, value);
  if (misfit.kind == CCodeGenerator::ValueMisfit::Kind::kNone)
    return false;
  out.error(context.places.value(s, i), misfitMessage(misfit, parameter, value));
  return true;
}

// A value that the generator cannot write as the step would: the write
// phase's own rule says why (a date for what takes none, a time stamp that
// is no date, an array of mixed types, an empty name in the lookup table, a
// string longer than its char array...).
bool checkWrittenValue(CheckContext& context, size_t s, size_t i, const PlannedParameter& planned,
                       const VARIANT& value, Findings& out) {
  const TableFile& table = context.table();
  const CheckedValuePlace place(planned.parameter->name, context.function(s)->getName());
  try {
    CCodeGenerator::checkConfiguredValue(table.path.empty() ? nullptr : &table.table,
                                         *planned.parameter, value, place, &context.realLiterals);
  } catch (const CCodeGenerator::RunFailure& failure) {
    out.error(context.places.value(s, i), failure.cause);
    return true;
  }
  return false;
}

// A parameter that gives an array its size, configured as what no array's
// size can be.
bool checkCount(CheckContext& context, size_t s, size_t i, const Parameter& parameter,
                const VARIANT& value, Findings& out) {
  if (parameter.isOutput())
    return false;  // its value has no effect
  const CCodeGenerator::CountedArray counted =
      CCodeGenerator::countedArray(context.function(s)->parameters, parameter);
  if (counted.array == nullptr)
    return false;
  const char* what = nullptr;
  switch (CCodeGenerator::countMisfit(value)) {
    case CCodeGenerator::CountMisfit::kNone:
      return false;
    case CCodeGenerator::CountMisfit::kZero:
      what = "0";
      break;
    case CCodeGenerator::CountMisfit::kNegative:
      what = "a negative number";
      break;
    case CCodeGenerator::CountMisfit::kFraction:
      what = "a number with a fractional part";
      break;
    case CCodeGenerator::CountMisfit::kString:
      what = "a string";
      break;
  }
  out.error(context.places.value(s, i), quoted(parameter.name) + " gives the size of the array " +
                                            quoted(counted.array->name) + " (its " +
                                            counted.directive +
                                            "), so it must be a whole number above 0, not " + what);
  return true;
}

// A value that a function input replaces: the generator does not write it.
void checkReplacedValue(CheckContext& context, size_t s, size_t i, const PlannedParameter& planned,
                        Findings& out) {
  if (planned.parameter->isOutput() || planned.binding != Binding::kFunctionInput)
    return;
  const PlannedEntry& input = context.plan.inputs[planned.input];
  const std::string name = input.addedForSize
                               ? std::string(input.name)
                               : context.written(context.task.inputs[input.origin].name);
  out.warning(context.places.valueParameter(s, i),
              "the function input " + quoted(name) + " stands for " +
                  quoted(planned.parameter->name) + " of " +
                  quoted(context.function(s)->getName()) + ", so its value has no effect");
}

// The length that an ARRAY_SIZE directive gives the array when it is a
// number, names a parameter configured with a number that no function
// input replaces, or names a #define of the template whose value is a
// number; `how` says which.
std::optional<long> numericArraySize(CheckContext& context, size_t s, const Parameter& array,
                                     std::string& how) {
  const std::optional<std::string_view> value = array.directiveValue(DirectiveKey::kArraySize);
  if (!value)
    return std::nullopt;
  std::string text(*value);
  const size_t first = text.find_first_not_of(" \t\r\n");
  text = first == std::string::npos
             ? ""
             : text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
  if (const std::optional<long> number = wholeNumber(text))
    return number;
  // The directive's identifiers are the template's own names, matched exactly.
  for (const PlannedParameter& size : context.plan.parametersOf(static_cast<uint32_t>(s))) {
    if (size.parameter->name != text)
      continue;
    if (size.input != kNoIndex)
      return std::nullopt;
    const VARIANT* value = size.value != kNoIndex ? context.task.values[size.value].value : nullptr;
    const std::optional<long> number = value != nullptr ? literalNumber(*value) : std::nullopt;
    if (number)
      how = " (" + quoted(size.parameter->name) + " is " + std::to_string(*number) + ")";
    return number;
  }
  const std::optional<long long> defined = context.declared().definedNumber(text);
  if (!defined || *defined < 0 || *defined > 999999999)
    return std::nullopt;
  how = " (#define " + text + " " + std::to_string(*defined) + ")";
  return static_cast<long>(*defined);
}

// An array shorter than its ARRAY_SIZE, which the template reads past, and
// one longer, of which it reads only a part.
void checkArrayLength(CheckContext& context, size_t s, size_t i, const Parameter& parameter,
                      const VARIANT& value, Findings& out) {
  if (!parameter.isArray() || parameter.isOutput() || (value.vt & VT_ARRAY) == 0 ||
      value.parray == nullptr || SafeArrayGetDim(value.parray) != 1)
    return;
  int32_t lower = 0;
  int32_t upper = 0;
  if (FAILED(SafeArrayGetLBound(value.parray, 1, &lower)) ||
      FAILED(SafeArrayGetUBound(value.parray, 1, &upper)))
    return;
  const long count = static_cast<long>(upper) - lower + 1;
  std::string how;
  const std::optional<long> size = numericArraySize(context, s, parameter, how);
  if (!size || *size == count)
    return;
  const std::string message = "the array has " + std::to_string(count) + " element" +
                              (count == 1 ? "" : "s") + ", but ARRAY_SIZE makes " +
                              quoted(parameter.name) + " " + std::to_string(*size) + " long" + how;
  if (count < *size)
    out.error(context.places.value(s, i), message + ", so the template reads past the array");
  else
    out.warning(context.places.value(s, i),
                message + ", so the template reads only the first " + std::to_string(*size));
}

// Why the generator finds no name for `tag` in the table, with a suggestion;
// empty when it finds one.  `passed` says what becomes of the value then.
std::string missingEnumItem(const TableFile& file, const std::string& section,
                            const std::string& parameterName, const std::string& tag,
                            const std::string& passed) {
  if (file.path.empty()) {
    return "the template's path has no \".c\", so there is no lookup table for the ENUM of " +
           quoted(parameterName) + passed;
  }
  if (!file.unreadable.empty()) {
    return "the lookup table " + file.path + " for the ENUM of " + quoted(parameterName) +
           " cannot be read (" + file.unreadable + ")" + passed;
  }
  const CCodeGenerator::LookupSection* found = nullptr;
  std::vector<std::string> sections;
  for (const CCodeGenerator::LookupSection& each : file.table.sections) {
    sections.push_back(each.name);
    if (found == nullptr && equalsIgnoringAsciiCase(each.name, section))
      found = &each;
  }
  if (found == nullptr) {
    return file.path + " has no section [" + section + "] for the ENUM of " +
           quoted(parameterName) + passed + suggestion(section, sections);
  }
  std::string value;
  if (file.table.findValue(section, tag, value))
    return "";
  std::vector<std::string> tags;
  for (const CCodeGenerator::LookupItem& item : found->items)
    tags.push_back(item.tag);
  // Tags are C literals, a string's quotes included: they are shown as they are.
  const std::optional<std::string> closest = CCodeGenerator::closestName(tag, tags);
  return "the section [" + section + "] of " + file.path + " has no item " + tag + passed +
         (closest ? "; did you mean " + *closest + "?" : "");
}

// An ENUM value that the lookup table does not name: a string passed as it
// is cannot be the enumeration's value, whereas a number can.
void checkEnumValue(CheckContext& context, size_t s, size_t i, const Parameter& parameter,
                    const VARIANT& value, Findings& out) {
  std::string section;
  if (parameter.isArray() || parameter.isOutput() || hasDirective(parameter, DirectiveKey::kTm) ||
      !parameter.getEnumName(section))
    return;
  std::string tag;
  try {
    CCodeGenerator::writeEnumTag(value, tag);
  } catch (const CCodeGenerator::RunFailure&) {
    return;  // the generator reports a value it cannot write
  }
  const bool isString = value.vt == VT_BSTR;
  const std::string passed =
      isString ? ", and a string passed as it is cannot be the enumeration's value"
               : ", so the generator passes " + tag + " as it is";
  const std::string problem =
      missingEnumItem(context.table(), section, parameter.name, tag, passed);
  if (problem.empty())
    return;
  if (isString)
    out.error(context.places.value(s, i), problem);
  else
    out.warning(context.places.value(s, i), problem);
}

// Every value that counts for a parameter, step by step: the first of its
// parameter, and only where no function input replaces it.
void checkValues(CheckContext& context, Findings& out) {
  for (size_t s = 0; s < context.stepCount(); ++s) {
    const CCodeGenerator::TaskStep& step = context.task.steps[s];
    for (uint32_t i = 0; i < step.valueCount; ++i) {
      const uint32_t position = step.firstValue + i;
      const uint32_t target = context.plan.valueTargets[position];
      const VARIANT* value = context.task.values[position].value;
      if (target == kNoIndex || value == nullptr)
        continue;
      const PlannedParameter& planned = context.plan.parameters[target];
      if (planned.value != position)
        continue;
      const Parameter& parameter = *planned.parameter;
      checkOutValue(context, s, i, parameter, out);
      checkReplacedValue(context, s, i, planned, out);
      if (planned.input != kNoIndex)
        continue;
      if (checkCount(context, s, i, parameter, *value, out) ||
          checkValueKind(context, s, i, parameter, *value, out) ||
          checkWrittenValue(context, s, i, planned, *value, out))
        continue;
      checkArrayLength(context, s, i, parameter, *value, out);
      checkEnumValue(context, s, i, parameter, *value, out);
    }
  }
}

// ---------------------------------------------------------------------------
// The names of the generated function.

// A parameter passed by a name that nothing gives a value: an error when
// neither the template nor a header it includes beside it declares the name,
// a warning when only such a header does.  A size output of the generated
// function that returns such a parameter (its output array's SIZE_PARAM,
// which the step is given) would copy the same undeclared name.
void checkUnset(CheckContext& context, Findings& out) {
  for (uint32_t s = 0; s < context.plan.steps.size(); ++s) {
    for (const PlannedParameter& planned : context.plan.parametersOf(s)) {
      if (planned.binding != Binding::kUnset)
        continue;
      const std::string& name = planned.parameter->name;
      const CCodeGenerator::DeclaredNames& declared = context.declared();
      if (declared.inTemplate(planned.variable))
        continue;
      const std::string what = "the parameter " + quoted(name) + " of " +
                               quoted(context.function(s)->getName()) +
                               " has no value, no link and no function input, so the generated "
                               "code passes " +
                               quoted(std::string(planned.variable));
      if (const std::string* header = declared.headerHolding(planned.variable))
        out.warning(context.places.step(s),
                    what + ", which only the header " + *header + " declares");
      else
        out.error(context.places.step(s), what + ", which is declared nowhere");
    }
  }
}

// A function input that several parameters read, declared for the first as
// a type that another does not have.
void checkInputTypes(CheckContext& context, Findings& out) {
  std::unordered_map<std::string_view, const PlannedEntry*> firstDeclared;
  for (const PlannedEntry& input : context.plan.inputs) {
    if (input.addedForSize || input.parameter == kNoIndex)
      continue;
    const auto [entry, isFirst] = firstDeclared.emplace(input.name, &input);
    if (isFirst)
      continue;
    const PlannedEntry& first = *entry->second;
    const Parameter& declared = *context.plan.parameters[first.parameter].parameter;
    const Parameter& parameter = *context.plan.parameters[input.parameter].parameter;
    if (&declared != &parameter && declaredTypeText(declared) != declaredTypeText(parameter)) {
      out.warning(context.places.input(input.origin, EntryPart::entry),
                  "the function input " + quoted(std::string(input.name)) + " is declared as " +
                      declaredTypeText(declared) + " for " + quoted(declared.name) + " of step " +
                      std::to_string(first.step) + ", but also feeds " + quoted(parameter.name) +
                      " of step " + std::to_string(input.step) + ", declared " +
                      declaredTypeText(parameter));
    }
  }
}

std::string ownerText(const NameOwner& owner) {
  switch (owner.kind) {
    case NameOwner::Kind::kErrorVariable:
      return "the error variable";
    case NameOwner::Kind::kFunctionInput:
      return "the function input " + quoted(std::string(owner.subject));
    case NameOwner::Kind::kStepVariable:
      return "a variable of step " + std::to_string(owner.step);
    case NameOwner::Kind::kInlineLocal:
      return "a local variable of the inline template " + quoted(std::string(owner.subject)) +
             " in step " + std::to_string(owner.step);
    case NameOwner::Kind::kOutput:
      return "the output " + quoted(std::string(owner.subject));
  }
  return "";
}

void checkRenamedOutputs(CheckContext& context, Findings& out) {
  for (const PlannedEntry& output : context.plan.outputs) {
    if (output.parameter == kNoIndex || output.finalName == output.name)
      continue;
    out.warning(context.places.output(output.origin, EntryPart::name),
                "the output " + quoted(std::string(output.name)) + " is called " +
                    quoted(std::string(output.finalName)) + " in the generated function, since " +
                    ownerText(output.owner) + " took the name " +
                    quoted(std::string(output.takenName)) + " first");
  }
}

// The values and the names, after the plan's notes: errors and warnings
// in the order of the task.  A parameter left unset by a misspelt or
// refused value, link or input has its error there; so the names are
// looked at only when there is no error so far.
void checkValuesAndNames(CheckContext& context) {
  checkValues(context, context.findings);
  if (context.findings.hasErrors())
    return;
  checkUnset(context, context.findings);
  checkInputTypes(context, context.findings);
  checkRenamedOutputs(context, context.findings);
}

// The template's warnings about what this task makes the generated
// function do: copy an output array with memcpy that nothing declares.
void checkTemplateForTask(CheckContext& context, CCodeGenerator::DiagnosticCollector& out) {
  std::unordered_set<const Parameter*> warned;
  for (const PlannedEntry& output : context.plan.outputs) {
    if (output.parameter == kNoIndex)
      continue;
    const Parameter& parameter = *context.plan.parameters[output.parameter].parameter;
    if (!parameter.copiesWithMemcpy() || !warned.insert(&parameter).second)
      continue;
    if (const std::optional<CCodeGenerator::TemplateWarning> warning =
            CCodeGenerator::memcpyWarning(parameter, context.declared()))
      out.add(CCodeGenerator::diagnosticRecord(context.templateName, *warning,
                                               CCodeGenerator::Severity::kWarning));
  }
}

// Only the errors when there are any: the warnings are about a task that
// can be generated.
void moveRecords(Findings& findings, CCodeGenerator::DiagnosticCollector& out) {
  for (const CCodeGenerator::DiagnosticRecord& record : findings.records.records()) {
    if (!findings.hasErrors() || record.severity == CCodeGenerator::Severity::kError)
      out.add(record);
  }
}

}  // namespace

void checkTemplateFiles(const TaskFile& task, const std::string& taskFileName,
                        CCodeGenerator::DiagnosticCollector& out) {
  Findings findings{taskFileName, {}};
  if (task.task().steps.empty())
    return;
  const std::string& templatePath = task.task().templatePathOf(task.task().steps[0]);
  const std::string reason = unreadableReason(fileName(templatePath));
  if (!reason.empty()) {
    findings.error(task.places().stepTemplate(0), "step 0 names the template file " + templatePath +
                                                      ", which cannot be read: " + reason);
  }
  moveRecords(findings, out);
}

void checkTaskAgainstTemplate(const TaskFile& task, const Template& templateFile,
                              const std::string& taskFileName,
                              CCodeGenerator::DiagnosticCollector& out) {
  if (task.task().steps.empty())
    return;
  CheckContext context(task, templateFile, taskFileName);
  checkTemplateForTask(context, out);
  checkSteps(context);
  checkValuesAndNames(context);
  moveRecords(context.findings, out);
}

std::optional<NamePredictions> predictNames(const TaskFile& task, const Template& templateFile) {
  if (task.task().steps.empty())
    return std::nullopt;
  // The context keeps a reference to the name: it must outlive it.
  static const std::string kNoFileName;
  CheckContext context(task, templateFile, kNoFileName);
  checkSteps(context);
  if (context.findings.hasErrors())
    return std::nullopt;
  NamePredictions predictions;
  for (uint32_t s = 0; s < context.plan.steps.size(); ++s) {
    PredictedStep& step = predictions.steps.emplace_back();
    step.function = context.function(s)->getName();
    step.isInline = context.function(s)->isInline();
    for (const PlannedParameter& planned : context.plan.parametersOf(s)) {
      step.parameters.push_back({planned.parameter->name, std::string(planned.variable),
                                 planned.binding == Binding::kUnset});
    }
  }
  for (const PlannedEntry& output : context.plan.outputs) {
    if (output.parameter != kNoIndex)
      predictions.outputs.emplace_back(output.finalName);
  }
  return predictions;
}

TaskCheckOutcome checkTaskRecords(const TaskFile& task, const std::string& taskFileName,
                                  const TemplateReader& readTemplate,
                                  CCodeGenerator::DiagnosticCollector& out) {
  if (task.task().steps.empty())
    return TaskCheckOutcome::kPasses;
  checkTemplateFiles(task, taskFileName, out);
  if (out.hasErrors())
    return TaskCheckOutcome::kTaskErrors;

  const std::string& templateName = task.task().templatePathOf(task.task().steps[0]);
  CCodeGenerator::CCodeGenErrorManager templateErrors;
  const std::unique_ptr<const Template> templateFile =
      readTemplate(fileName(templateName), templateErrors);
  if (templateFile == nullptr) {
    CCodeGenerator::TemplateCheckResult result;
    result.diagnostics = templateErrors.diagnostics();
    result.stoppedAtErrorLimit = templateErrors.stoppedAtErrorLimit();
    for (const CCodeGenerator::DiagnosticRecord& record :
         CCodeGenerator::checkRecords(templateName, result))
      out.add(record);
    return TaskCheckOutcome::kTemplateErrors;
  }
  for (const CCodeGenerator::TemplateWarning& warning : CCodeGenerator::lintTemplate(*templateFile))
    out.add(CCodeGenerator::diagnosticRecord(templateName, warning,
                                             CCodeGenerator::Severity::kWarning));
  checkTaskAgainstTemplate(task, *templateFile, taskFileName, out);
  return out.hasErrors() ? TaskCheckOutcome::kTaskErrors : TaskCheckOutcome::kPasses;
}

TaskCheckOutcome checkTask(const TaskFile& task, const std::string& taskFileName,
                           std::ostream& diagnostics) {
  CCodeGenerator::DiagnosticCollector records;
  const TaskCheckOutcome outcome =
      checkTaskRecords(task, taskFileName, CCodeGenerator::parseTemplate, records);
  writeRecords(records, diagnostics);
  return outcome;
}

}  // namespace OrvekHost
