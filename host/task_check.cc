#include "host/task_check.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "engine/step_list.h"
#include "frontend/error_manager.h"
#include "frontend/parser.h"
#include "frontend/template_lint.h"
#include "host/error_sink.h"
#include "host/json_place.h"
#include "host/task_file.h"
#include "model/comparators.h"
#include "model/directive.h"
#include "model/large_buffers.h"
#include "model/lookup_table.h"
#include "model/spelling_suggestion.h"
#include "model/status_exception.h"
#include "model/unique_names.h"
#include "model/value_literal.h"
#include "plugin/request_conversion.h"

namespace OrvekHost {
namespace {

using CCodeGenerator::CCodeGenException;
using CCodeGenerator::Directive;
using CCodeGenerator::equalsIgnoringAsciiCase;
using CCodeGenerator::LookupTable;
using CCodeGenerator::Parameter;
using CCodeGenerator::Parser;
using CCodeGenerator::TemplateFunction;
namespace DirectiveKey = CCodeGenerator::DirectiveKey;

std::string quoted(const std::string& text) {
  return "\"" + text + "\"";
}

// "; did you mean "tolerance"?" when a candidate is close to `name`.
std::string suggestion(const std::string& name, const std::vector<std::string>& candidates) {
  const std::optional<std::string> closest = CCodeGenerator::closestName(name, candidates);
  return closest ? "; did you mean " + quoted(*closest) + "?" : "";
}

std::string narrow(const char16_t* text) {
  std::string out;
  CCodeGenerator::toNarrow(text, out);
  return out;
}

// Why a file cannot be read, empty when it can.
std::string unreadableReason(const std::string& path) {
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr)
    return std::strerror(errno != 0 ? errno : ENOENT);
  char byte = 0;
  const size_t ignored = std::fread(&byte, 1, 1, file);
  static_cast<void>(ignored);
  const int error = std::ferror(file) ? errno : 0;
  std::fclose(file);
  return error != 0 ? std::strerror(error) : "";
}

bool sameFile(std::string_view a, std::string_view b) {
  std::error_code error;
  return a == b || (std::filesystem::equivalent(a, b, error) && !error);
}

// A place of the task's records; an empty one, which names the file alone,
// should a reader have left it out.
template <typename T>
const T& placeAt(const std::vector<T>& places, size_t index) {
  static const T missing{};
  return index < places.size() ? places[index] : missing;
}

// ---------------------------------------------------------------------------
// The task as the generator sees it.

struct StepListDeleter {
  void operator()(StepList* list) const { CCodeGenerator::freeStepList(list); }
};

struct Findings {
  std::vector<TaskFinding> list;
  bool hasErrors = false;

  void error(const std::string& path, const std::string& message) {
    list.push_back({true, path, message});
    hasErrors = true;
  }
  void warning(const std::string& path, const std::string& message) {
    list.push_back({false, path, message});
  }
};

struct CheckContext {
  CheckContext(const TaskFile& task, Parser& parser)
      : request(*task.request()),
        places(task.places()),
        parser(parser),
        steps(CCodeGenerator::convertRequest(task.request())),
        templateName(toUtf8(request.steps[0].templatePath)) {}

  const CodeGenRequest& request;
  const TaskPlaces& places;
  Parser& parser;
  // The request converted as the generator converts it: names as C
  // identifiers in the user's locale.
  const std::unique_ptr<StepList, StepListDeleter> steps;
  const std::string templateName;            // the first step's template, for messages
  std::vector<TemplateFunction*> functions;  // of each step; null when undefined
  Findings findings;

  size_t stepCount() const { return steps->steps.size(); }
  const StepEntry& step(size_t s) const { return steps->steps[s]; }
  const TaskPlaces::Step& stepPlaces(size_t s) const { return placeAt(places.steps, s); }
};

std::vector<std::string> parameterNames(const TemplateFunction& function) {
  std::vector<std::string> names;
  for (const Parameter* parameter : function.parameters)
    names.push_back(parameter->name);
  return names;
}

// The parameter that the generator matches with `name`: ASCII case ignored.
Parameter* parameterNamed(const TemplateFunction& function, const std::string& name) {
  for (Parameter* parameter : function.parameters) {
    if (equalsIgnoringAsciiCase(parameter->name, name))
      return parameter;
  }
  return nullptr;
}

std::string noSuchParameter(const TemplateFunction& function, size_t stepIndex,
                            const std::string& shownName, const std::string& name) {
  return "the template function " + quoted(function.getName()) + " of step " +
         std::to_string(stepIndex) + " has no parameter " + quoted(shownName) +
         suggestion(name, parameterNames(function));
}

std::string stepRange(size_t stepCount) {
  return "the task's steps are numbered 0 to " + std::to_string(stepCount - 1);
}

bool hasDirective(const Parameter& parameter, const char* key) {
  Directive* directive = nullptr;
  return parameter.findDirective(key, directive);
}

bool hasFileDirective(const Parser& parser, const char* key, std::string* value = nullptr) {
  Directive* directive = nullptr;
  if (!parser.findDirective(key, directive))
    return false;
  if (value != nullptr)
    directive->getValueText(*value);
  return true;
}

// The step's first configured value for the parameter, which is the one the
// generator takes.
const StepValue* firstValue(const StepEntry& step, const std::string& parameterName) {
  for (const StepValue& value : step.values) {
    if (equalsIgnoringAsciiCase(value.parameterName, parameterName))
      return &value;
  }
  return nullptr;
}

bool boundToInput(const std::vector<FunctionBinding>& inputs, size_t stepIndex,
                  const std::string& parameterName) {
  for (const FunctionBinding& input : inputs) {
    if (input.step == stepIndex && equalsIgnoringAsciiCase(input.parameterName, parameterName))
      return true;
  }
  return false;
}

// The parameter a function input or output stands for; null when its step
// or parameter does not exist.
Parameter* entryParameter(const CheckContext& context, const FunctionBinding& entry) {
  if (entry.step >= context.stepCount() || context.functions[entry.step] == nullptr)
    return nullptr;
  return parameterNamed(*context.functions[entry.step], entry.parameterName);
}

// ---------------------------------------------------------------------------
// Errors: what the generator would get wrong or fail on.

void checkStepFunction(CheckContext& context, size_t s) {
  TemplateFunction* function = nullptr;
  const std::string& name = context.step(s).templateFunction;
  if (context.parser.findTemplateFunction(name, function)) {
    context.functions.push_back(function);
    return;
  }
  context.functions.push_back(nullptr);
  std::vector<std::string> names;
  for (bool more = context.parser.getFirstTemplateFunction(function); more;
       more = context.parser.getNextTemplateFunction(function)) {
    names.push_back(function->getName());
  }
  context.findings.error(context.stepPlaces(s).function,
                         "step " + std::to_string(s) + " names the template function " +
                             quoted(toUtf8(context.request.steps[s].templateFunction)) +
                             ", which " + context.templateName + " does not define" +
                             suggestion(name, names));
}

void checkValueNames(CheckContext& context, size_t s) {
  const TemplateFunction& function = *context.functions[s];
  const std::vector<TaskPlaces::Value>& places = context.stepPlaces(s).values;
  std::vector<std::pair<const Parameter*, const std::string*>> given;
  for (size_t i = 0; i < context.step(s).values.size(); ++i) {
    const std::string& name = context.step(s).values[i].parameterName;
    const std::string& place = placeAt(places, i).parameter;
    const Parameter* parameter = parameterNamed(function, name);
    if (parameter == nullptr) {
      context.findings.error(
          place, noSuchParameter(function, s,
                                 toUtf8(context.request.steps[s].values[i].parameterName), name));
      continue;
    }
    // Each parameter once, with its first place: the list stays as short as
    // the parameter list however many values repeat.
    const auto earlier = std::find_if(given.begin(), given.end(),
                                      [&](const auto& entry) { return entry.first == parameter; });
    if (earlier != given.end()) {
      context.findings.error(place, "the parameter " + quoted(parameter->name) +
                                        " already has a value at " + *earlier->second +
                                        "; the generator takes the first and ignores this one");
      continue;
    }
    given.emplace_back(parameter, &place);
  }
}

void checkLinkParameters(CheckContext& context, size_t s) {
  const TemplateFunction& function = *context.functions[s];
  const std::vector<TaskPlaces::Link>& places = context.stepPlaces(s).links;
  std::vector<std::pair<const Parameter*, const std::string*>> linked;
  for (size_t j = 0; j < context.step(s).links.size(); ++j) {
    const std::string& name = context.step(s).links[j].parameterName;
    const TaskPlaces::Link& place = placeAt(places, j);
    const Parameter* parameter = parameterNamed(function, name);
    if (parameter == nullptr) {
      context.findings.error(
          place.parameter,
          noSuchParameter(function, s, toUtf8(context.request.steps[s].links[j].parameterName),
                          name));
      continue;
    }
    const auto earlier = std::find_if(linked.begin(), linked.end(),
                                      [&](const auto& entry) { return entry.first == parameter; });
    if (earlier != linked.end()) {
      context.findings.error(place.parameter,
                             "the parameter " + quoted(parameter->name) + " is already linked at " +
                                 *earlier->second +
                                 "; the generator takes the first link and ignores this one");
      continue;
    }
    linked.emplace_back(parameter, &place.link);
  }
}

void checkLinkSources(CheckContext& context, size_t s) {
  const std::vector<TaskPlaces::Link>& places = context.stepPlaces(s).links;
  for (size_t j = 0; j < context.step(s).links.size(); ++j) {
    const StepLink& link = context.step(s).links[j];
    const CodeGenRequestLink& written = context.request.steps[s].links[j];
    const TaskPlaces::Link& place = placeAt(places, j);
    const auto what = [&] {
      return "step " + std::to_string(s) + " links " + quoted(toUtf8(written.parameterName)) +
             " to ";
    };
    const char* const unlinked =
        "; only an earlier step can feed a parameter, and the generator treats it as unlinked";
    if (link.sourceStep >= context.stepCount()) {
      context.findings.error(place.fromStep, what() + "step " + std::to_string(link.sourceStep) +
                                                 ", but " + stepRange(context.stepCount()));
    } else if (link.sourceStep == s) {
      context.findings.error(place.fromStep, what() + "itself" + unlinked);
    } else if (link.sourceStep > s) {
      context.findings.error(
          place.fromStep, what() + "the later step " + std::to_string(link.sourceStep) + unlinked);
    } else if (const TemplateFunction* source = context.functions[link.sourceStep];
               source != nullptr && parameterNamed(*source, link.sourceName) == nullptr) {
      context.findings.error(
          place.from,
          noSuchParameter(*source, link.sourceStep, toUtf8(written.sourceName), link.sourceName));
    }
  }
}

void checkBindingParameters(CheckContext& context, const CodeGenRequestBinding* written,
                            const std::vector<FunctionBinding>& entries,
                            const std::vector<TaskPlaces::Binding>& places) {
  for (size_t k = 0; k < entries.size(); ++k) {
    const FunctionBinding& entry = entries[k];
    // A step index out of range is the generator's to report.
    if (entry.step >= context.stepCount() || context.functions[entry.step] == nullptr)
      continue;
    const TemplateFunction& function = *context.functions[entry.step];
    if (parameterNamed(function, entry.parameterName) == nullptr) {
      context.findings.error(placeAt(places, k).parameter,
                             noSuchParameter(function, entry.step, toUtf8(written[k].parameterName),
                                             entry.parameterName));
    }
  }
}

void checkStepTemplate(CheckContext& context, size_t s) {
  const CodeGenRequestStep* const steps = context.request.steps;
  if (s == 0 || sameFile(context.step(0).templatePath, context.step(s).templatePath))
    return;
  context.findings.error(context.stepPlaces(s).templatePath,
                         "step " + std::to_string(s) + " names the template file " +
                             toUtf8(steps[s].templatePath) +
                             ", but the generator takes every step from the first step's "
                             "template file " +
                             context.templateName);
}

void checkErrors(CheckContext& context) {
  for (size_t s = 0; s < context.stepCount(); ++s) {
    checkStepTemplate(context, s);
    checkStepFunction(context, s);
    if (context.functions[s] != nullptr) {
      checkValueNames(context, s);
      checkLinkParameters(context, s);
    }
    checkLinkSources(context, s);
  }
  checkBindingParameters(context, context.request.inputs, context.steps->inputs,
                         context.places.inputs);
  checkBindingParameters(context, context.request.outputs, context.steps->outputs,
                         context.places.outputs);
}

// ---------------------------------------------------------------------------
// Warnings about configured values.

void checkOutValue(CheckContext& context, size_t s, size_t i, const Parameter& parameter) {
  if (!parameter.isOutput())
    return;
  context.findings.warning(placeAt(context.stepPlaces(s).values, i).parameter,
                           quoted(parameter.name) + " is an OUT parameter of " +
                               quoted(context.functions[s]->getName()) +
                               ", so its value has no effect");
}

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
  } catch (const CCodeGenerator::StatusException&) {
    return std::nullopt;
  }
  return wholeNumber(literal);
}

// The length that an ARRAY_SIZE directive gives the array when it is a
// number, or names a parameter configured with a number; `how` says which.
std::optional<long> numericArraySize(const CheckContext& context, size_t s, const Parameter& array,
                                     std::string& how) {
  Directive* directive = nullptr;
  if (!array.findDirective(DirectiveKey::kArraySize, directive))
    return std::nullopt;
  std::string text;
  directive->getValueText(text);
  const size_t first = text.find_first_not_of(" \t\r\n");
  text = first == std::string::npos
             ? ""
             : text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
  if (const std::optional<long> number = wholeNumber(text))
    return number;
  // The directive's identifiers are the template's own names, matched exactly.
  for (const Parameter* size : context.functions[s]->parameters) {
    if (size->name != text || boundToInput(context.steps->inputs, s, size->name))
      continue;
    const StepValue* value = firstValue(context.step(s), size->name);
    const std::optional<long> number =
        value != nullptr ? literalNumber(*value->value) : std::nullopt;
    if (number)
      how = " (" + quoted(size->name) + " is " + std::to_string(*number) + ")";
    return number;
  }
  return std::nullopt;
}

void checkArrayLength(CheckContext& context, size_t s, size_t i, const Parameter& parameter,
                      const VARIANT& value) {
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
  const std::string consequence =
      count < *size ? "so the template reads past the array"
                    : "so the template reads only the first " + std::to_string(*size);
  context.findings.warning(placeAt(context.stepPlaces(s).values, i).value,
                           "the array has " + std::to_string(count) + " element" +
                               (count == 1 ? "" : "s") + ", but ARRAY_SIZE makes " +
                               quoted(parameter.name) + " " + std::to_string(*size) + " long" +
                               how + ", " + consequence);
}

// The first step's lookup table, read as the generator reads it.
struct TableFile {
  std::string path;  // empty when the template's path holds no ".c"
  std::string unreadable;
  LookupTable table;
};

// Why the generator finds no name for `tag` in the table, with a suggestion;
// empty when it finds one.
std::string missingEnumItem(const TableFile& file, const std::string& section,
                            const std::string& parameterName, const std::string& tag) {
  const std::string passed = ", so the generator passes " + tag + " as it is";
  if (file.path.empty()) {
    return "the template's path has no \".c\", so there is no lookup table for the ENUM of " +
           quoted(parameterName) + ", and the generator passes " + tag + " as it is";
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

void checkEnumValue(CheckContext& context, size_t s, size_t i, const Parameter& parameter,
                    const VARIANT& value, const TableFile& file) {
  std::string section;
  if (parameter.isArray() || parameter.isOutput() || hasDirective(parameter, DirectiveKey::kTm) ||
      !parameter.getEnumName(section))
    return;
  std::string tag;
  try {
    CCodeGenerator::writeValueLiteral(value, tag);
  } catch (const CCodeGenerator::StatusException&) {
    return;  // the generator reports a value it cannot write
  }
  const std::string problem = missingEnumItem(file, section, parameter.name, tag);
  if (!problem.empty())
    context.findings.warning(placeAt(context.stepPlaces(s).values, i).value, problem);
}

void checkValues(CheckContext& context, const TableFile& table) {
  for (size_t s = 0; s < context.stepCount(); ++s) {
    const TemplateFunction& function = *context.functions[s];
    for (size_t i = 0; i < context.step(s).values.size(); ++i) {
      const StepValue& value = context.step(s).values[i];
      const Parameter* parameter = parameterNamed(function, value.parameterName);
      if (parameter == nullptr || value.value == nullptr)
        continue;
      checkOutValue(context, s, i, *parameter);
      checkArrayLength(context, s, i, *parameter, *value.value);
      checkEnumValue(context, s, i, *parameter, *value.value, table);
    }
  }
}

// ---------------------------------------------------------------------------
// Warnings about the function's inputs.

std::string declaredType(const Parameter& parameter) {
  return parameter.typeText + std::string(std::max(parameter.pointerLevel, 0), '*') +
         (parameter.isArray() ? "[]" : "");
}

void checkInputTypes(CheckContext& context) {
  const std::vector<FunctionBinding>& inputs = context.steps->inputs;
  // Each input name's first entry that stands for a parameter: the one the
  // generated function declares it for.
  std::unordered_map<std::string_view, size_t> firstDeclared;
  for (size_t k = 0; k < inputs.size(); ++k) {
    const Parameter* parameter = entryParameter(context, inputs[k]);
    if (parameter == nullptr)
      continue;
    const auto [entry, isFirst] = firstDeclared.emplace(inputs[k].functionParameterName, k);
    if (!isFirst) {
      const size_t first = entry->second;
      const Parameter* declared = entryParameter(context, inputs[first]);
      if (declaredType(*declared) != declaredType(*parameter)) {
        context.findings.warning(
            placeAt(context.places.inputs, k).entry,
            "the function input " + quoted(inputs[k].functionParameterName) + " is declared as " +
                declaredType(*declared) + " for " + quoted(declared->name) + " of step " +
                std::to_string(inputs[first].step) + ", but also feeds " + quoted(parameter->name) +
                " of step " + std::to_string(inputs[k].step) + ", declared " +
                declaredType(*parameter));
      }
    }
  }
}

// ---------------------------------------------------------------------------
// The names the generator gives the variables of the generated function,
// mirrored with its own name registry, and who took each name first.

// Who took a name, told in words only for a warning that names it.
struct NameOwner {
  enum class Kind { ErrorVariable, FunctionInput, StepVariable, InlineLocal, Output };
  Kind kind = Kind::StepVariable;
  size_t step = 0;
  std::string_view subject;  // the input, the inline template or the output

  std::string text() const {
    switch (kind) {
      case Kind::ErrorVariable:
        return "the error variable";
      case Kind::FunctionInput:
        return "the function input " + quoted(std::string(subject));
      case Kind::StepVariable:
        return "a variable of step " + std::to_string(step);
      case Kind::InlineLocal:
        return "a local variable of the inline template " + quoted(std::string(subject)) +
               " in step " + std::to_string(step);
      case Kind::Output:
        return "the output " + quoted(std::string(subject));
    }
    return "";
  }
};

class NameMirror {
 public:
  NameMirror() = default;
  NameMirror(const NameMirror&) = delete;
  NameMirror& operator=(const NameMirror&) = delete;

  void reserve(const std::string& name, const NameOwner& owner) {
    const size_t before = names_.usedNames().size();
    names_.reserveName(name);
    if (names_.usedNames().size() > before) {
      CCodeGenerator::roomForOneMore(owners_);
      owners_.push_back(owner);
    }
  }
  std::string take(const std::string& name, const NameOwner& owner) {
    std::string out;
    names_.makeUniqueName(name, out);
    CCodeGenerator::roomForOneMore(owners_);
    owners_.push_back(owner);
    return out;
  }
  // The name as first taken, and by whom; nothing when nobody took it.
  std::optional<std::pair<std::string, NameOwner>> ownerOf(const std::string& name) const {
    const size_t entry = names_.findUsedName(name);
    if (entry == CCodeGenerator::UniqueNames::kNotFound)
      return std::nullopt;
    return std::pair{names_.usedNames()[entry].name, owners_[entry]};
  }

 private:
  // The generator's own naming, in a registry of this mirror's alone, and
  // the owner of each name it holds, in the same order.
  CCodeGenerator::UniqueNames names_;
  std::vector<NameOwner> owners_;
};

// A parameter of a step as the generator binds it.
struct MirroredBinding {
  const Parameter* parameter = nullptr;
  std::string variable;  // empty for a literal or a fed parameter
  const MirroredBinding* source = nullptr;
  const MirroredBinding* size = nullptr;   // of an array: its SIZE_PARAM parameter
  const MirroredBinding* array = nullptr;  // of a size parameter: the array it sizes
  bool unset = false;                      // passed by a name that nothing gives a value
};

// The bindings of one step, in a store that holds those of every step.
using MirroredStep = std::span<MirroredBinding>;

// A function input or output with the place of the task's entry it comes
// from: the generator adds size entries after the entries of arrays.
struct MirroredEntry {
  FunctionBinding binding;
  size_t origin = 0;
  bool addedForSize = false;
};

const MirroredBinding* bindingNamed(const MirroredStep& bindings, const std::string& name) {
  for (const MirroredBinding& candidate : bindings) {
    if (equalsIgnoringAsciiCase(candidate.parameter->name, name))
      return &candidate;
  }
  return nullptr;
}

// The parameters, their links to earlier steps and their size parameters,
// as the generator binds them before it names anything.
void bindStep(const CheckContext& context, size_t s, const std::vector<MirroredStep>& earlier,
              MirroredStep bindings) {
  const StepEntry& step = context.step(s);
  for (size_t p = 0; p < bindings.size(); ++p) {
    MirroredBinding& binding = bindings[p];
    binding.parameter = context.functions[s]->parameters[p];
    for (const StepLink& link : step.links) {
      if (!equalsIgnoringAsciiCase(link.parameterName, binding.parameter->name))
        continue;
      // Only the first link counts, and only one to an earlier step feeds.
      if (link.sourceStep < s)
        binding.source = bindingNamed(earlier[link.sourceStep], link.sourceName);
      break;
    }
  }
  for (MirroredBinding& array : bindings) {
    std::string sizeName;
    if (!array.parameter->getSizeParamName(sizeName))
      continue;
    for (MirroredBinding& size : bindings) {
      if (size.parameter->name == sizeName) {
        array.size = &size;
        size.array = &array;
        break;
      }
    }
  }
}

// The function's inputs that each parameter of a step stands for: the last
// input of that step whose parameter name equals the parameter's ignoring
// ASCII case, which is the one the generator passes.  Only steps that some
// input names have an entry.
using InputsOfSteps = std::unordered_map<size_t, std::vector<const MirroredEntry*>>;

InputsOfSteps inputsOfSteps(const CheckContext& context, const std::vector<MirroredEntry>& inputs) {
  InputsOfSteps result;
  for (const MirroredEntry& input : inputs) {
    const size_t s = input.binding.step;
    if (s >= context.stepCount() || context.functions[s] == nullptr)
      continue;
    const std::vector<Parameter*>& parameters = context.functions[s]->parameters;
    std::vector<const MirroredEntry*>& ofStep = result[s];
    ofStep.resize(parameters.size(), nullptr);
    for (size_t p = 0; p < parameters.size(); ++p) {
      if (equalsIgnoringAsciiCase(input.binding.parameterName, parameters[p]->name))
        ofStep[p] = &input;
    }
  }
  return result;
}

NameOwner stepVariableOwner(size_t s) {
  return {NameOwner::Kind::StepVariable, s, {}};
}

// Where the generator puts the value of one parameter, naming new variables
// in the order it does; `input` is the function input it stands for, if any.
void nameBinding(const CheckContext& context, size_t s, const MirroredEntry* input,
                 NameMirror& names, MirroredBinding& binding) {
  const Parameter& parameter = *binding.parameter;
  bool found = false;
  if (firstValue(context.step(s), parameter.name) != nullptr) {
    found = true;
    if (parameter.isArray() || parameter.isOutput() || hasDirective(parameter, DirectiveKey::kTm))
      binding.variable = names.take(parameter.name, stepVariableOwner(s));
  }
  if (input != nullptr) {
    found = true;
    binding.variable = input->binding.functionParameterName;
  }
  if (found)
    return;
  const MirroredBinding* source = binding.source;
  const MirroredBinding* array = binding.array;
  if (source != nullptr && parameter.isOutput() && !source->variable.empty()) {
    binding.variable = source->variable;
  } else if (source != nullptr && !parameter.isOutput()) {
    // passed what the feeding parameter passes
  } else if (parameter.isOutput()) {
    binding.variable = names.take(parameter.name, stepVariableOwner(s));
  } else if (array != nullptr && array->source != nullptr && array->source->size != nullptr) {
    binding.variable = array->source->size->variable;
  } else {
    binding.variable = names.take(parameter.name, stepVariableOwner(s));
    binding.unset = true;
  }
}

void nameStep(const CheckContext& context, size_t s, const InputsOfSteps& inputs, NameMirror& names,
              MirroredStep& bindings) {
  const auto ofStep = inputs.find(s);
  for (size_t p = 0; p < bindings.size(); ++p) {
    const MirroredEntry* input = ofStep != inputs.end() ? ofStep->second[p] : nullptr;
    nameBinding(context, s, input, names, bindings[p]);
  }
  const TemplateFunction& function = *context.functions[s];
  if (!function.isInline())
    return;
  for (const CCodeGenerator::LocalVarDecl* local : function.localVarDecls) {
    names.take(local->name, {NameOwner::Kind::InlineLocal, s, function.getName()});
  }
}

// The entries with the size entries that AUTO_GEN_ARRAY_SIZE_PARAMS adds:
// "<name>Size" after the entry of every array with a SIZE_PARAM.
std::vector<MirroredEntry> withSizeEntries(const CheckContext& context,
                                           const std::vector<FunctionBinding>& entries) {
  std::vector<MirroredEntry> result;
  result.reserve(entries.size());
  const bool addsSizes = hasFileDirective(context.parser, DirectiveKey::kAutoGenArraySizeParams);
  // Where the generator stops: the entries after it are kept as they are.
  bool stopped = !addsSizes;
  size_t chainLength = 0;
  for (size_t k = 0; k < entries.size(); ++k) {
    result.push_back({entries[k], k, false});
    // The entry just added and then each size entry added after it, as the
    // generator visits them.
    while (!stopped) {
      const MirroredEntry& entry = result.back();
      const Parameter* parameter = entryParameter(context, entry.binding);
      std::string sizeParameterName;
      if (parameter == nullptr) {
        stopped = true;  // the generator fails here
        break;
      }
      if (!parameter->getSizeParamName(sizeParameterName)) {
        chainLength = 0;
        break;
      }
      const TemplateFunction& function = *context.functions[entry.binding.step];
      if (++chainLength > function.parameters.size()) {
        stopped = true;
        break;
      }
      const Parameter* size = parameterNamed(function, sizeParameterName);
      MirroredEntry added{FunctionBinding{entry.binding.functionParameterName + "Size",
                                          size != nullptr ? size->name : "", entry.binding.step},
                          entry.origin, true};
      result.push_back(std::move(added));
    }
  }
  return result;
}

// The size parameters that size entries among the function's outputs stand
// for, by step; matched by exact name.
class SizeOutputs {
 public:
  explicit SizeOutputs(const std::vector<MirroredEntry>& outputs) {
    for (const MirroredEntry& entry : outputs) {
      if (entry.addedForSize)
        ofStep_[entry.binding.step].insert(entry.binding.parameterName);
    }
  }
  bool contains(size_t s, const std::string& name) const {
    const auto step = ofStep_.find(s);
    return step != ofStep_.end() && step->second.contains(name);
  }

 private:
  std::unordered_map<size_t, std::unordered_set<std::string_view>> ofStep_;
};

// The names a template declares at file level: its globals, #define names and
// typedefs, and every name outside its functions, where a template that does
// not exclude unreferenced constructs keeps them.
std::unordered_set<std::string> fileLevelNames(Parser& parser) {
  std::unordered_set<std::string> names;
  CCodeGenerator::GlobalVarDecl* global = nullptr;
  for (bool more = parser.getFirstGlobalVarDecl(global); more;
       more = parser.getNextGlobalVarDecl(global))
    names.insert(global->name);
  CCodeGenerator::PreprocessorDirective* define = nullptr;
  for (bool more = parser.getFirstPreprocessorDirective(define); more;
       more = parser.getNextPreprocessorDirective(define))
    names.insert(define->name);
  CCodeGenerator::Typedef* type = nullptr;
  for (bool more = parser.getFirstTypedef(type); more; more = parser.getNextTypedef(type))
    names.insert(type->name);
  for (const auto& [first, end] : parser.pieces()) {
    for (uint32_t t = first; t < end && t < parser.allTokens().size(); ++t) {
      if (parser.allTokens()[t].kind == CCodeGenerator::TokenKind::Identifier)
        names.insert(parser.allTokens()[t].text);
    }
  }
  return names;
}

void checkUnset(CheckContext& context, size_t s, const MirroredStep& bindings,
                const SizeOutputs& sizeOutputs, const std::unordered_set<std::string>& declared) {
  for (const MirroredBinding& binding : bindings) {
    const std::string& name = binding.parameter->name;
    if (!binding.unset || sizeOutputs.contains(s, name) || declared.contains(binding.variable))
      continue;
    context.findings.warning(context.stepPlaces(s).step,
                             "the parameter " + quoted(name) + " of " +
                                 quoted(context.functions[s]->getName()) +
                                 " has no value, no link and no function input, so the "
                                 "generated code passes " +
                                 quoted(binding.variable) + ", which is declared nowhere");
  }
}

void checkRenamedOutputs(CheckContext& context, const std::vector<MirroredEntry>& outputs,
                         NameMirror& names) {
  for (const MirroredEntry& output : outputs) {
    if (entryParameter(context, output.binding) == nullptr)
      continue;
    const std::string& name = output.binding.functionParameterName;
    const auto owner = names.ownerOf(name);
    const std::string given = names.take(name, {NameOwner::Kind::Output, 0, name});
    // Renamed exactly when some name equal to it ignoring case was taken.
    if (!owner || given == name)
      continue;
    context.findings.warning(placeAt(context.places.outputs, output.origin).name,
                             "the output " + quoted(name) + " is called " + quoted(given) +
                                 " in the generated function, since " + owner->second.text() +
                                 " took the name " + quoted(owner->first) + " first");
  }
}

// The function's inputs and outputs as the generator has them, with the
// names of the error variable and of every input reserved, as the generator
// reserves them before it names any step variable.
struct MirroredEntries {
  std::vector<MirroredEntry> inputs;
  std::vector<MirroredEntry> outputs;
};

MirroredEntries reserveEntryNames(const CheckContext& context, NameMirror& names) {
  std::string errorVariable;
  if (hasFileDirective(context.parser, DirectiveKey::kErrorVarName, &errorVariable))
    names.reserve(errorVariable, {NameOwner::Kind::ErrorVariable, 0, {}});
  MirroredEntries entries{withSizeEntries(context, context.steps->inputs),
                          withSizeEntries(context, context.steps->outputs)};
  for (const MirroredEntry& input : entries.inputs) {
    names.reserve(input.binding.functionParameterName,
                  {NameOwner::Kind::FunctionInput, 0, input.binding.functionParameterName});
  }
  return entries;
}

void checkStepNames(CheckContext& context, const MirroredEntries& entries, NameMirror& names) {
  const std::unordered_set<std::string> declared = fileLevelNames(context.parser);
  const InputsOfSteps inputs = inputsOfSteps(context, entries.inputs);
  const SizeOutputs sizeOutputs(entries.outputs);
  // The bindings of all steps in one store, step after step.
  size_t bindingCount = 0;
  for (size_t s = 0; s < context.stepCount(); ++s)
    bindingCount += context.functions[s]->parameters.size();
  std::vector<MirroredBinding> store;
  CCodeGenerator::reserveLarge(store, bindingCount);
  store.resize(bindingCount);
  std::vector<MirroredStep> steps;
  CCodeGenerator::reserveLarge(steps, context.stepCount());
  steps.resize(context.stepCount());
  size_t first = 0;
  for (size_t s = 0; s < context.stepCount(); ++s) {
    const size_t count = context.functions[s]->parameters.size();
    steps[s] = MirroredStep(store.data() + first, count);
    first += count;
    bindStep(context, s, steps, steps[s]);
    nameStep(context, s, inputs, names, steps[s]);
    checkUnset(context, s, steps[s], sizeOutputs, declared);
  }
}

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

void checkWarnings(CheckContext& context) {
  checkValues(context, readTable(std::string(context.step(0).templatePath)));
  NameMirror names;
  const MirroredEntries entries = reserveEntryNames(context, names);
  checkStepNames(context, entries, names);
  checkInputTypes(context);
  checkRenamedOutputs(context, entries.outputs, names);
}

}  // namespace

std::vector<TaskFinding> checkTemplateFiles(const TaskFile& task) {
  Findings findings;
  const CodeGenRequest& request = *task.request();
  if (request.stepCount == 0)
    return {};
  const std::string reason = unreadableReason(narrow(request.steps[0].templatePath));
  if (!reason.empty()) {
    findings.error(placeAt(task.places().steps, 0).templatePath,
                   "step 0 names the template file " + toUtf8(request.steps[0].templatePath) +
                       ", which cannot be read: " + reason);
  }
  return std::move(findings.list);
}

std::vector<TaskFinding> checkTaskAgainstTemplate(const TaskFile& task, Parser& parser) {
  if (task.request()->stepCount == 0)
    return {};
  CheckContext context(task, parser);
  checkErrors(context);
  if (!context.findings.hasErrors)
    checkWarnings(context);
  return std::move(context.findings.list);
}

std::string findingLine(const std::string& taskFileName, const TaskFinding& finding) {
  if (finding.isError)
    return "orvek-codegen: error: " + placeMessage(taskFileName, finding.path, finding.message);
  return taskFileName + ":" + finding.path + ": warning: " + finding.message;
}

bool checkTask(const TaskFile& task, const std::string& taskFileName, std::ostream& diagnostics) {
  const CodeGenRequest& request = *task.request();
  if (request.stepCount == 0)
    return true;
  const std::vector<TaskFinding> fileFindings = checkTemplateFiles(task);
  for (const TaskFinding& finding : fileFindings)
    diagnostics << findingLine(taskFileName, finding) << "\n";
  if (!fileFindings.empty())
    return false;

  std::unique_ptr<Parser> parser;
  try {
    parser = std::make_unique<Parser>(narrow(request.steps[0].templatePath));
    parser->parse();
  } catch (const CCodeGenException&) {
    return true;  // the generator reports the template's own errors
  }
  const std::string templateName = toUtf8(request.steps[0].templatePath);
  for (const CCodeGenerator::TemplateWarning& warning : CCodeGenerator::lintTemplate(*parser)) {
    diagnostics << templateName;
    if (warning.hasPosition)
      diagnostics << ":" << warning.line << ":" << warning.column;
    diagnostics << ": warning: " << warning.message << "\n";
  }

  bool ok = true;
  for (const TaskFinding& finding : checkTaskAgainstTemplate(task, *parser)) {
    diagnostics << findingLine(taskFileName, finding) << "\n";
    ok = ok && !finding.isError;
  }
  diagnostics << std::flush;
  return ok;
}

}  // namespace OrvekHost
