#include "host/task_check.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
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

#include "engine/run_failures.h"
#include "engine/step_list.h"
#include "frontend/error_manager.h"
#include "frontend/parse_template.h"
#include "frontend/template_lint.h"
#include "host/diagnostic_format.h"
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
#include "platform/narrow_text.h"
#include "platform/text/unicode.h"
#include "plugin/request_conversion.h"

namespace OrvekHost {

using CCodeGenerator::toUtf8;

namespace {

using CCodeGenerator::CCodeGenErrorManager;
using CCodeGenerator::equalsIgnoringAsciiCase;
using CCodeGenerator::LookupTable;
using CCodeGenerator::Parameter;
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

struct StepListDeleter {
  void operator()(StepList* list) const { CCodeGenerator::freeStepList(list); }
};
using StepListHolder = std::unique_ptr<StepList, StepListDeleter>;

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

// ---------------------------------------------------------------------------
// The request's names as the generator converts them: C identifiers in the
// user's locale.  A name that already is one, of ASCII letters, digits and
// '_', converts to itself under a codeset that keeps ASCII, whatever the
// locale classifies as letters beyond those; every other name of the task
// is converted once, by the generator's own conversion, all in one small
// request.  The names are the task's KeptNames.

class GeneratorNames {
 public:
  explicit GeneratorNames(const TaskFile& task) : keepsAscii_(codesetKeepsAscii()) {
    if (keepsAscii_) {
      convert(task.otherNames());
      return;
    }
    const CodeGenRequest& request = *task.request();
    std::vector<const char16_t*> all;
    for (uint32_t s = 0; s < request.stepCount; ++s) {
      const CodeGenRequestStep& step = request.steps[s];
      all.push_back(step.templateFunction);
      for (uint32_t i = 0; i < step.valueCount; ++i)
        all.push_back(step.values[i].parameterName);
      for (uint32_t j = 0; j < step.linkCount; ++j) {
        all.push_back(step.links[j].parameterName);
        all.push_back(step.links[j].sourceName);
      }
    }
    const auto addEntries = [&](const CodeGenRequestBinding* entries, uint32_t count) {
      for (uint32_t k = 0; k < count; ++k) {
        all.push_back(entries[k].functionParameterName);
        all.push_back(entries[k].parameterName);
      }
    };
    addEntries(request.inputs, request.inputCount);
    addEntries(request.outputs, request.outputCount);
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    convert(all);
  }

  // Whether the name stands for itself.
  bool isPlain(const char16_t* text) const {
    return keepsAscii_ && KeptNames::isAsciiIdentifier(text);
  }

  // The name of `text`, valid while this object lives.
  const std::string& of(const char16_t* text) {
    const auto found = converted_.find(text);
    if (found != converted_.end())
      return found->second;
    if (!isPlain(text)) {
      convert({text});  // a text that is not one of the task's names
      return converted_[text];
    }
    std::string& name = converted_[text];
    for (; *text != u'\0'; ++text) {
      name += static_cast<char>(*text);
    }
    return name;
  }

 private:
  void convert(const std::vector<const char16_t*>& texts) {
    if (texts.empty())
      return;
    std::vector<CodeGenRequestValue> values;
    values.reserve(texts.size());
    for (const char16_t* text : texts) {
      values.push_back({0, text, nullptr});
    }
    CodeGenRequestStep step{
        0, u"", u"", values.data(), nullptr, static_cast<uint32_t>(values.size()), 0};
    const CodeGenRequest request{0, &step, nullptr, nullptr, 1, 0, 0};
    const StepListHolder list(CCodeGenerator::convertRequest(&request));
    for (size_t i = 0; i < texts.size(); ++i) {
      converted_[texts[i]] = list->steps[0].values[i].parameterName;
    }
  }

  const bool keepsAscii_;
  std::unordered_map<const char16_t*, std::string> converted_;
};

// ---------------------------------------------------------------------------
// What the checks need of a template function, found once for each function
// that steps name.

struct ParameterFacts {
  bool isOutput = false;
  // A value given for it may be worth a warning: it is an output, an array
  // or an ENUM.
  bool valueMayWarn = false;
  // The first parameter equal to this one's name ignoring ASCII case, which
  // stands for both wherever the generator matches names so.
  uint32_t sameName = 0;
  // The parameter that its SIZE_PARAM names, and the last parameter whose
  // SIZE_PARAM names it; -1 for none.
  int32_t size = -1;
  int32_t sizedBy = -1;
};

struct FunctionFacts {
  explicit FunctionFacts(const TemplateFunction& function) : function(&function) {
    const std::vector<const Parameter*>& list = function.parameters;
    parameters.resize(list.size());
    for (size_t p = 0; p < list.size(); ++p) {
      const Parameter& parameter = *list[p];
      ParameterFacts& facts = parameters[p];
      facts.isOutput = parameter.isOutput();
      std::string enumName;
      facts.valueMayWarn =
          parameter.isOutput() || parameter.isArray() || parameter.getEnumName(enumName);
      facts.sameName = static_cast<uint32_t>(p);
      for (size_t q = 0; q < p; ++q) {
        if (equalsIgnoringAsciiCase(list[q]->name, parameter.name)) {
          facts.sameName = static_cast<uint32_t>(q);
          break;
        }
      }
    }
    for (size_t a = 0; a < list.size(); ++a) {
      std::string sizeName;
      if (!list[a]->getSizeParamName(sizeName))
        continue;
      for (size_t p = 0; p < list.size(); ++p) {
        if (list[p]->name == sizeName) {
          parameters[a].size = static_cast<int32_t>(p);
          parameters[p].sizedBy = static_cast<int32_t>(a);
          break;
        }
      }
    }
  }

  const TemplateFunction* function;
  std::vector<ParameterFacts> parameters;
};

// A slot of a small cache of answers, picked by the bits of two addresses.
inline size_t cacheSlot(const void* a, const void* b, int bits) {
  const uint64_t mixed =
      (reinterpret_cast<uintptr_t>(a) ^ reinterpret_cast<uintptr_t>(b) * 31) * 0x9E3779B97F4A7C15;
  return static_cast<size_t>(mixed >> (64 - bits));
}

// The parameter that the generator matches with a name: the first whose name
// equals it ignoring ASCII case.  Steps name the same few parameters again
// and again, by the same shared texts, so the answers are kept, the latest
// in a small cache in front of the table of all.
class ParameterLookup {
 public:
  explicit ParameterLookup(GeneratorNames& names) : names_(names) {}

  // The parameter's index, -1 when there is none.
  [[gnu::always_inline]] int32_t find(const FunctionFacts& function, const char16_t* name) {
    Cached& cached = cache_[cacheSlot(&function, name, kCacheBits)];
    if (cached.function == &function && cached.name == name) [[likely]]
      return cached.parameter;
    return findKept(function, name, cached);
  }

  int32_t findKept(const FunctionFacts& function, const char16_t* name, auto& cached) {
    const auto [entry, isNew] = found_.try_emplace(Key{&function, name}, -1);
    if (isNew)
      entry->second = search(function, names_.of(name));
    cached = {&function, name, entry->second};
    return entry->second;
  }

  static int32_t search(const FunctionFacts& function, const std::string& name) {
    const std::vector<const Parameter*>& parameters = function.function->parameters;
    for (size_t p = 0; p < parameters.size(); ++p) {
      if (equalsIgnoringAsciiCase(parameters[p]->name, name))
        return static_cast<int32_t>(p);
    }
    return -1;
  }

 private:
  struct Key {
    const FunctionFacts* function;
    const char16_t* name;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& key) const {
      return std::hash<const void*>()(key.function) * 31 + std::hash<const void*>()(key.name);
    }
  };

  struct Cached {
    const FunctionFacts* function = nullptr;
    const char16_t* name = nullptr;
    int32_t parameter = -1;
  };
  static constexpr int kCacheBits = 8;

  GeneratorNames& names_;
  std::array<Cached, size_t{1} << kCacheBits> cache_{};
  std::unordered_map<Key, int32_t, KeyHash> found_;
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

// ---------------------------------------------------------------------------
// The task as the generator sees it.

struct CheckContext {
  CheckContext(const TaskFile& task, const Template& templateFile)
      : task(task),
        request(*task.request()),
        places(task.places()),
        templateFile(templateFile),
        names(task),
        lookup(names),
        templateName(toUtf8(request.steps[0].templatePath)) {}

  const TaskFile& task;
  const CodeGenRequest& request;
  const TaskPlaces& places;
  const Template& templateFile;
  GeneratorNames names;
  ParameterLookup lookup;
  const std::string templateName;  // the first step's template, for messages
  // Of each step; null when the template does not define it.
  std::vector<const FunctionFacts*> functions;
  Findings findings;
  // The warnings about configured values, found on the way through the
  // steps and reported after the errors, if there are none.
  std::vector<TaskFinding> valueWarnings;
  // Whether some parameter is passed by a name that nothing gives a value.
  bool anyUnset = false;

  size_t stepCount() const { return request.stepCount; }
  const CodeGenRequestStep& step(size_t s) const { return request.steps[s]; }

  // The facts of the function a step names; null when it is not defined.
  [[gnu::always_inline]] const FunctionFacts* functionNamed(const char16_t* name) {
    CachedFunction& cached = functionCache_[cacheSlot(name, nullptr, kFunctionCacheBits)];
    if (cached.name == name && name != nullptr) [[likely]]
      return cached.function;
    return keptFunctionNamed(name, cached);
  }

  const FunctionFacts* keptFunctionNamed(const char16_t* name, auto& cached) {
    const auto [entry, isNew] = functionsByName_.try_emplace(name, nullptr);
    if (isNew) {
      if (const TemplateFunction* function = templateFile.templateFunction(names.of(name)))
        entry->second = &factsOf(*function);
    }
    cached = {name, entry->second};
    return entry->second;
  }

  // Whether step s takes its template from the first step's file.
  bool inFirstTemplate(size_t s) {
    const char16_t* const path = step(s).templatePath;
    if (path == step(0).templatePath)
      return true;
    const auto [entry, isNew] = sameTemplate_.try_emplace(path, false);
    if (isNew)
      entry->second = sameFile(narrow(step(0).templatePath), narrow(path));
    return entry->second;
  }

  // The functions that steps name, each once.
  const std::deque<FunctionFacts>& usedFunctions() const { return facts_; }

  const TableFile& table() {
    if (!table_)
      table_ = readTable(narrow(step(0).templatePath));
    return *table_;
  }

  // The parameter that a function input or output stands for; null when its
  // step or parameter does not exist.
  const Parameter* entryParameter(const CodeGenRequestBinding& entry) {
    if (entry.step >= stepCount() || functions[entry.step] == nullptr)
      return nullptr;
    const FunctionFacts& function = *functions[entry.step];
    const int32_t p = lookup.find(function, entry.parameterName);
    return p < 0 ? nullptr : function.function->parameters[static_cast<size_t>(p)];
  }

 private:
  FunctionFacts& factsOf(const TemplateFunction& function) {
    const auto found = factsByFunction_.find(&function);
    if (found != factsByFunction_.end())
      return *found->second;
    FunctionFacts& facts = facts_.emplace_back(function);
    factsByFunction_.emplace(&function, &facts);
    return facts;
  }

  std::deque<FunctionFacts> facts_;
  std::unordered_map<const TemplateFunction*, FunctionFacts*> factsByFunction_;
  std::unordered_map<const char16_t*, const FunctionFacts*> functionsByName_;
  struct CachedFunction {
    const char16_t* name = nullptr;
    const FunctionFacts* function = nullptr;
  };
  static constexpr int kFunctionCacheBits = 6;
  std::array<CachedFunction, size_t{1} << kFunctionCacheBits> functionCache_{};
  std::unordered_map<const char16_t*, bool> sameTemplate_;
  std::optional<TableFile> table_;
};

std::vector<std::string> parameterNames(const TemplateFunction& function) {
  std::vector<std::string> names;
  for (const Parameter* parameter : function.parameters)
    names.push_back(parameter->name);
  return names;
}

// The parameter that the generator matches with `name`: ASCII case ignored.
const Parameter* parameterNamed(const TemplateFunction& function, const std::string& name) {
  for (const Parameter* parameter : function.parameters) {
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

bool hasDirective(const Parameter& parameter, const char* key) {
  return parameter.directive(key) != nullptr;
}

// ---------------------------------------------------------------------------
// Warnings about configured values.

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

bool boundToInput(CheckContext& context, size_t s, const std::string& parameterName) {
  for (uint32_t k = 0; k < context.request.inputCount; ++k) {
    const CodeGenRequestBinding& input = context.request.inputs[k];
    if (input.step == s &&
        equalsIgnoringAsciiCase(context.names.of(input.parameterName), parameterName))
      return true;
  }
  return false;
}

// The step's first configured value for the parameter, which is the one the
// generator takes.
const VARIANT* firstValue(CheckContext& context, size_t s, const std::string& parameterName) {
  const CodeGenRequestStep& step = context.step(s);
  for (uint32_t i = 0; i < step.valueCount; ++i) {
    if (equalsIgnoringAsciiCase(context.names.of(step.values[i].parameterName), parameterName))
      return step.values[i].value;
  }
  return nullptr;
}

void checkOutValue(CheckContext& context, size_t s, size_t i, const Parameter& parameter) {
  if (!parameter.isOutput())
    return;
  context.valueWarnings.push_back({false, context.places.valueParameter(s, i),
                                   quoted(parameter.name) + " is an OUT parameter of " +
                                       quoted(context.functions[s]->function->getName()) +
                                       ", so its value has no effect"});
}

// The length that an ARRAY_SIZE directive gives the array when it is a
// number, or names a parameter configured with a number; `how` says which.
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
  for (const Parameter* size : context.functions[s]->function->parameters) {
    if (size->name != text || boundToInput(context, s, size->name))
      continue;
    const VARIANT* value = firstValue(context, s, size->name);
    const std::optional<long> number = value != nullptr ? literalNumber(*value) : std::nullopt;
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
  context.valueWarnings.push_back({false, context.places.value(s, i),
                                   "the array has " + std::to_string(count) + " element" +
                                       (count == 1 ? "" : "s") + ", but ARRAY_SIZE makes " +
                                       quoted(parameter.name) + " " + std::to_string(*size) +
                                       " long" + how + ", " + consequence});
}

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
                    const VARIANT& value) {
  std::string section;
  if (parameter.isArray() || parameter.isOutput() || hasDirective(parameter, DirectiveKey::kTm) ||
      !parameter.getEnumName(section))
    return;
  std::string tag;
  try {
    CCodeGenerator::writeEnumTag(value, tag);
  } catch (const CCodeGenerator::StatusException&) {
    return;  // the generator reports a value it cannot write
  }
  const std::string problem = missingEnumItem(context.table(), section, parameter.name, tag);
  if (!problem.empty())
    context.valueWarnings.push_back({false, context.places.value(s, i), problem});
}

void checkValue(CheckContext& context, size_t s, size_t i, const Parameter& parameter,
                const VARIANT& value) {
  checkOutValue(context, s, i, parameter);
  checkArrayLength(context, s, i, parameter, value);
  checkEnumValue(context, s, i, parameter, value);
}

// ---------------------------------------------------------------------------
// Errors: what the generator would get wrong or fail on, found step by step;
// on the way, what each step gives its parameters.

// A mark per parameter of the step being checked: `step` is that step's
// number plus one while the mark holds, so that marks need no clearing.
struct Mark {
  size_t step = 0;
  uint32_t index = 0;
};

struct StepMarks {
  std::vector<Mark> values;  // the first value of each parameter
  std::vector<Mark> links;   // the first link
  std::vector<Mark> inputs;  // a function input stands for it

  void fit(size_t parameterCount) {
    if (values.size() < parameterCount) {
      values.resize(parameterCount);
      links.resize(parameterCount);
      inputs.resize(parameterCount);
    }
  }
};

struct StepCheck {
  CheckContext& context;
  StepMarks& marks;
  size_t s;
  size_t stamp;  // s + 1
  const CodeGenRequestStep& step;
};

[[gnu::noinline]] void reportOtherTemplate(CheckContext& context, size_t s) {
  context.findings.error(context.places.stepTemplate(s),
                         "step " + std::to_string(s) + " names the template file " +
                             toUtf8(context.step(s).templatePath) +
                             ", but the generator takes every step from the first step's "
                             "template file " +
                             context.templateName);
}

[[gnu::always_inline]] inline void checkStepTemplate(CheckContext& context, size_t s) {
  if (s != 0 && !context.inFirstTemplate(s)) [[unlikely]]
    reportOtherTemplate(context, s);
}

[[gnu::noinline]] void reportUndefinedFunction(CheckContext& context, size_t s) {
  const char16_t* const name = context.step(s).templateFunction;
  context.findings.error(
      context.places.stepFunction(s),
      CCodeGenerator::undefinedTemplateFunctionCause(context.templateFile, s, toUtf8(name),
                                                     context.names.of(name), context.templateName));
}

[[gnu::always_inline]] inline const FunctionFacts* checkStepFunction(CheckContext& context,
                                                                     size_t s) {
  const FunctionFacts* const function = context.functionNamed(context.step(s).templateFunction);
  context.functions.push_back(function);
  if (function == nullptr) [[unlikely]]
    reportUndefinedFunction(context, s);
  return function;
}

[[gnu::noinline]] void reportNoSuchParameter(CheckContext& context, const std::string& place,
                                             const FunctionFacts& function, size_t s,
                                             const char16_t* name) {
  context.findings.error(
      place, noSuchParameter(*function.function, s, toUtf8(name), context.names.of(name)));
}

[[gnu::noinline]] void reportSecondValue(StepCheck& check, uint32_t i, const Parameter& parameter,
                                         uint32_t first) {
  check.context.findings.error(check.context.places.valueParameter(check.s, i),
                               "the parameter " + quoted(parameter.name) +
                                   " already has a value at " +
                                   check.context.places.valueParameter(check.s, first) +
                                   "; the generator takes the first and ignores this one");
}

[[gnu::always_inline]] inline void checkValueNames(StepCheck& check,
                                                   const FunctionFacts& function) {
  CheckContext& context = check.context;
  for (uint32_t i = 0; i < check.step.valueCount; ++i) {
    const CodeGenRequestValue& value = check.step.values[i];
    const int32_t p = context.lookup.find(function, value.parameterName);
    if (p < 0) [[unlikely]] {
      reportNoSuchParameter(context, context.places.valueParameter(check.s, i), function, check.s,
                            value.parameterName);
      continue;
    }
    if (function.parameters[static_cast<size_t>(p)].valueMayWarn && value.value != nullptr)
      checkValue(context, check.s, i, *function.function->parameters[static_cast<size_t>(p)],
                 *value.value);
    // Each parameter once, with its first place.
    Mark& first = check.marks.values[static_cast<size_t>(p)];
    if (first.step == check.stamp) [[unlikely]] {
      reportSecondValue(check, i, *function.function->parameters[static_cast<size_t>(p)],
                        first.index);
      continue;
    }
    first = {check.stamp, i};
  }
}

[[gnu::noinline]] void reportSecondLink(StepCheck& check, uint32_t j, const Parameter& parameter,
                                        uint32_t first) {
  check.context.findings.error(check.context.places.link(check.s, j, LinkPart::parameter),
                               "the parameter " + quoted(parameter.name) +
                                   " is already linked at " +
                                   check.context.places.link(check.s, first, LinkPart::link) +
                                   "; the generator takes the first link and ignores this one");
}

[[gnu::always_inline]] inline void checkLinkParameters(StepCheck& check,
                                                       const FunctionFacts& function) {
  CheckContext& context = check.context;
  for (uint32_t j = 0; j < check.step.linkCount; ++j) {
    const CodeGenRequestLink& link = check.step.links[j];
    const int32_t p = context.lookup.find(function, link.parameterName);
    if (p < 0) [[unlikely]] {
      reportNoSuchParameter(context, context.places.link(check.s, j, LinkPart::parameter), function,
                            check.s, link.parameterName);
      continue;
    }
    Mark& first = check.marks.links[static_cast<size_t>(p)];
    if (first.step == check.stamp) [[unlikely]] {
      reportSecondLink(check, j, *function.function->parameters[static_cast<size_t>(p)],
                       first.index);
      continue;
    }
    first = {check.stamp, j};
  }
}

[[gnu::noinline]] void reportLinkSource(StepCheck& check, uint32_t j) {
  CheckContext& context = check.context;
  const size_t s = check.s;
  const CodeGenRequestLink& link = check.step.links[j];
  const std::string what =
      "step " + std::to_string(s) + " links " + quoted(toUtf8(link.parameterName)) + " to ";
  const char* const unlinked =
      "; only an earlier step can feed a parameter, and the generator treats it as unlinked";
  if (link.sourceStep >= context.stepCount()) {
    context.findings.error(context.places.link(s, j, LinkPart::fromStep),
                           what + "step " + std::to_string(link.sourceStep) + ", but " +
                               CCodeGenerator::stepRangeText(context.stepCount()));
  } else if (link.sourceStep == s) {
    context.findings.error(context.places.link(s, j, LinkPart::fromStep),
                           what + "itself" + unlinked);
  } else if (link.sourceStep > s) {
    context.findings.error(context.places.link(s, j, LinkPart::fromStep),
                           what + "the later step " + std::to_string(link.sourceStep) + unlinked);
  } else {
    reportNoSuchParameter(context, context.places.link(s, j, LinkPart::from),
                          *context.functions[link.sourceStep], link.sourceStep, link.sourceName);
  }
}

[[gnu::always_inline]] inline void checkLinkSources(StepCheck& check) {
  CheckContext& context = check.context;
  for (uint32_t j = 0; j < check.step.linkCount; ++j) {
    const CodeGenRequestLink& link = check.step.links[j];
    if (link.sourceStep >= check.s) [[unlikely]] {
      reportLinkSource(check, j);
      continue;
    }
    const FunctionFacts* const source = context.functions[link.sourceStep];
    if (source != nullptr && context.lookup.find(*source, link.sourceName) < 0) [[unlikely]]
      reportLinkSource(check, j);
  }
}

// The parameter of an earlier step that feeds the parameters named like the
// p-th of this step, through the first link to them; false when none does.
[[gnu::always_inline]] inline bool feedingParameter(StepCheck& check, uint32_t p,
                                                    const FunctionFacts*& source,
                                                    int32_t& sourceParameter) {
  const Mark& first = check.marks.links[p];
  if (first.step != check.stamp)
    return false;
  const CodeGenRequestLink& link = check.step.links[first.index];
  if (link.sourceStep >= check.s || check.context.functions[link.sourceStep] == nullptr)
    return false;
  source = check.context.functions[link.sourceStep];
  sourceParameter = check.context.lookup.find(*source, link.sourceName);
  return sourceParameter >= 0;
}

// Whether the step passes some parameter by a name that nothing gives a
// value: no value, no function input, no link from an earlier step, not an
// output, and not the size of an array fed from one with a size of its own.
// That name is what the warning shows, and the generator's naming decides
// it.  `inputs` are the function's inputs that stand for parameters of this
// step.
[[gnu::always_inline]] inline bool passesUnsetParameter(StepCheck& check,
                                                        const FunctionFacts& function,
                                                        std::span<const uint32_t> inputs) {
  CheckContext& context = check.context;
  for (const uint32_t k : inputs) {
    const int32_t p = context.lookup.find(function, context.request.inputs[k].parameterName);
    if (p >= 0)
      check.marks.inputs[static_cast<size_t>(p)] = {check.stamp, k};
  }
  for (size_t p = 0; p < function.parameters.size(); ++p) {
    const ParameterFacts& facts = function.parameters[p];
    const uint32_t named = facts.sameName;
    const FunctionFacts* source = nullptr;
    int32_t sourceParameter = -1;
    if (facts.isOutput || check.marks.values[named].step == check.stamp ||
        check.marks.inputs[named].step == check.stamp ||
        feedingParameter(check, named, source, sourceParameter))
      continue;
    if (facts.sizedBy >= 0) {
      const uint32_t array = function.parameters[static_cast<size_t>(facts.sizedBy)].sameName;
      if (feedingParameter(check, array, source, sourceParameter) &&
          source->parameters[static_cast<size_t>(sourceParameter)].size >= 0)
        continue;
    }
    return true;
  }
  return false;
}

void checkBindingParameters(CheckContext& context, const CodeGenRequestBinding* entries,
                            uint32_t count, bool outputs) {
  for (uint32_t k = 0; k < count; ++k) {
    const CodeGenRequestBinding& entry = entries[k];
    // A step index out of range is the generator's to report.
    if (entry.step >= context.stepCount() || context.functions[entry.step] == nullptr)
      continue;
    const FunctionFacts& function = *context.functions[entry.step];
    if (context.lookup.find(function, entry.parameterName) >= 0)
      continue;
    context.findings.error(
        outputs ? context.places.output(k, EntryPart::parameter)
                : context.places.input(k, EntryPart::parameter),
        noSuchParameter(*function.function, entry.step, toUtf8(entry.parameterName),
                        context.names.of(entry.parameterName)));
  }
}

// The errors, step by step, and what the warnings need to know.  `withUnset`
// asks whether some parameter is passed unset.
void checkSteps(CheckContext& context, bool withUnset) {
  // The function's inputs by step, for the parameters they stand for.
  std::vector<uint32_t> inputsByStep;
  if (withUnset) {
    inputsByStep.resize(context.request.inputCount);
    for (uint32_t k = 0; k < context.request.inputCount; ++k)
      inputsByStep[k] = k;
    std::stable_sort(inputsByStep.begin(), inputsByStep.end(), [&](uint32_t a, uint32_t b) {
      return context.request.inputs[a].step < context.request.inputs[b].step;
    });
  }
  size_t nextInput = 0;

  CCodeGenerator::reserveLarge(context.functions, context.stepCount());
  StepMarks marks;
  for (size_t s = 0; s < context.stepCount(); ++s) {
    checkStepTemplate(context, s);
    const FunctionFacts* const function = checkStepFunction(context, s);
    StepCheck check{context, marks, s, s + 1, context.step(s)};
    if (function != nullptr) [[likely]] {
      marks.fit(function->parameters.size());
      checkValueNames(check, *function);
      checkLinkParameters(check, *function);
    }
    checkLinkSources(check);

    const auto stepOf = [&](size_t n) { return context.request.inputs[inputsByStep[n]].step; };
    while (nextInput < inputsByStep.size() && stepOf(nextInput) < s)
      ++nextInput;
    size_t endInput = nextInput;
    while (endInput < inputsByStep.size() && stepOf(endInput) == s)
      ++endInput;
    if (withUnset && function != nullptr && !context.anyUnset && !context.findings.hasErrors) {
      context.anyUnset = passesUnsetParameter(
          check, *function,
          std::span<const uint32_t>(inputsByStep).subspan(nextInput, endInput - nextInput));
    }
  }
  checkBindingParameters(context, context.request.inputs, context.request.inputCount, false);
  checkBindingParameters(context, context.request.outputs, context.request.outputCount, true);
}

// ---------------------------------------------------------------------------
// Warnings about the function's inputs.

std::string declaredType(const Parameter& parameter) {
  return parameter.typeText + std::string(std::max(parameter.pointerLevel, 0), '*') +
         (parameter.isArray() ? "[]" : "");
}

void checkInputTypes(CheckContext& context, std::vector<TaskFinding>& out) {
  const CodeGenRequestBinding* const inputs = context.request.inputs;
  // Each input name's first entry that stands for a parameter: the one the
  // generated function declares it for.
  std::unordered_map<std::string_view, uint32_t> firstDeclared;
  for (uint32_t k = 0; k < context.request.inputCount; ++k) {
    const Parameter* parameter = context.entryParameter(inputs[k]);
    if (parameter == nullptr)
      continue;
    const std::string& name = context.names.of(inputs[k].functionParameterName);
    const auto [entry, isFirst] = firstDeclared.emplace(name, k);
    if (isFirst)
      continue;
    const uint32_t first = entry->second;
    const Parameter* declared = context.entryParameter(inputs[first]);
    if (declared != parameter && declaredType(*declared) != declaredType(*parameter)) {
      out.push_back({false, context.places.input(k, EntryPart::entry),
                     "the function input " + quoted(name) + " is declared as " +
                         declaredType(*declared) + " for " + quoted(declared->name) + " of step " +
                         std::to_string(inputs[first].step) + ", but also feeds " +
                         quoted(parameter->name) + " of step " + std::to_string(inputs[k].step) +
                         ", declared " + declaredType(*parameter)});
    }
  }
}

// ---------------------------------------------------------------------------
// The names the generator gives the variables of the generated function,
// mirrored with its own name registry, and who took each name first.  Only
// two warnings need them: a parameter passed unset shows the name it is
// passed by, and an output may be renamed.  The mirror works on the request
// converted as the generator converts it.

struct MirrorContext {
  explicit MirrorContext(CheckContext& check)
      : places(check.places),
        templateFile(check.templateFile),
        steps(CCodeGenerator::convertRequest(&check.request)) {
    functions.reserve(check.functions.size());
    for (const FunctionFacts* function : check.functions)
      functions.push_back(function->function);
  }

  const TaskPlaces& places;
  const Template& templateFile;
  const StepListHolder steps;
  std::vector<const TemplateFunction*> functions;  // of each step
  std::vector<TaskFinding> unset;
  std::vector<TaskFinding> renamed;

  size_t stepCount() const { return steps->steps.size(); }
  const StepEntry& step(size_t s) const { return steps->steps[s]; }
};

// The step's first configured value for the parameter, which is the one the
// generator takes.
const StepValue* configuredValue(const StepEntry& step, const std::string& parameterName) {
  for (const StepValue& value : step.values) {
    if (equalsIgnoringAsciiCase(value.parameterName, parameterName))
      return &value;
  }
  return nullptr;
}

// The parameter a function input or output stands for; null when its step
// or parameter does not exist.
const Parameter* entryParameter(const MirrorContext& context, const FunctionBinding& entry) {
  if (entry.step >= context.stepCount() || context.functions[entry.step] == nullptr)
    return nullptr;
  return parameterNamed(*context.functions[entry.step], entry.parameterName);
}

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
void bindStep(const MirrorContext& context, size_t s, const std::vector<MirroredStep>& earlier,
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

InputsOfSteps inputsOfSteps(const MirrorContext& context,
                            const std::vector<MirroredEntry>& inputs) {
  InputsOfSteps result;
  for (const MirroredEntry& input : inputs) {
    const size_t s = input.binding.step;
    if (s >= context.stepCount() || context.functions[s] == nullptr)
      continue;
    const std::vector<const Parameter*>& parameters = context.functions[s]->parameters;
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
void nameBinding(const MirrorContext& context, size_t s, const MirroredEntry* input,
                 NameMirror& names, MirroredBinding& binding) {
  const Parameter& parameter = *binding.parameter;
  bool found = false;
  if (configuredValue(context.step(s), parameter.name) != nullptr) {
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

void nameStep(const MirrorContext& context, size_t s, const InputsOfSteps& inputs,
              NameMirror& names, MirroredStep& bindings) {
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
std::vector<MirroredEntry> withSizeEntries(const MirrorContext& context,
                                           const std::vector<FunctionBinding>& entries) {
  std::vector<MirroredEntry> result;
  result.reserve(entries.size());
  const bool addsSizes =
      context.templateFile.directive(DirectiveKey::kAutoGenArraySizeParams) != nullptr;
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
std::unordered_set<std::string> fileLevelNames(const Template& templateFile) {
  std::unordered_set<std::string> names;
  for (const CCodeGenerator::GlobalVarDecl* global : templateFile.globalVarDecls())
    names.insert(global->name);
  for (const CCodeGenerator::PreprocessorDirective* define : templateFile.defines())
    names.insert(define->name);
  for (const CCodeGenerator::Typedef* type : templateFile.typedefs())
    names.insert(type->name);
  for (const auto& [first, end] : templateFile.prologuePieces()) {
    for (uint32_t t = first; t < end && t < templateFile.tokens().size(); ++t) {
      if (templateFile.tokens()[t].kind == CCodeGenerator::TokenKind::Identifier)
        names.insert(templateFile.tokens()[t].text);
    }
  }
  return names;
}

void checkUnset(MirrorContext& context, size_t s, const MirroredStep& bindings,
                const SizeOutputs& sizeOutputs, const std::unordered_set<std::string>& declared) {
  for (const MirroredBinding& binding : bindings) {
    const std::string& name = binding.parameter->name;
    if (!binding.unset || sizeOutputs.contains(s, name) || declared.contains(binding.variable))
      continue;
    context.unset.push_back({false, context.places.step(s),
                             "the parameter " + quoted(name) + " of " +
                                 quoted(context.functions[s]->getName()) +
                                 " has no value, no link and no function input, so the "
                                 "generated code passes " +
                                 quoted(binding.variable) + ", which is declared nowhere"});
  }
}

void checkRenamedOutputs(MirrorContext& context, const std::vector<MirroredEntry>& outputs,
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
    context.renamed.push_back({false, context.places.output(output.origin, EntryPart::name),
                               "the output " + quoted(name) + " is called " + quoted(given) +
                                   " in the generated function, since " + owner->second.text() +
                                   " took the name " + quoted(owner->first) + " first"});
  }
}

// The function's inputs and outputs as the generator has them, with the
// names of the error variable and of every input reserved, as the generator
// reserves them before it names any step variable.
struct MirroredEntries {
  std::vector<MirroredEntry> inputs;
  std::vector<MirroredEntry> outputs;
};

MirroredEntries reserveEntryNames(const MirrorContext& context, NameMirror& names) {
  if (const std::optional<std::string_view> errorVariable =
          context.templateFile.directiveValue(DirectiveKey::kErrorVarName))
    names.reserve(std::string(*errorVariable), {NameOwner::Kind::ErrorVariable, 0, {}});
  MirroredEntries entries{withSizeEntries(context, context.steps->inputs),
                          withSizeEntries(context, context.steps->outputs)};
  for (const MirroredEntry& input : entries.inputs) {
    names.reserve(input.binding.functionParameterName,
                  {NameOwner::Kind::FunctionInput, 0, input.binding.functionParameterName});
  }
  return entries;
}

void checkStepNames(MirrorContext& context, const MirroredEntries& entries, NameMirror& names) {
  const std::unordered_set<std::string> declared = fileLevelNames(context.templateFile);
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

void mirrorNames(MirrorContext& context) {
  NameMirror names;
  const MirroredEntries entries = reserveEntryNames(context, names);
  checkStepNames(context, entries, names);
  checkRenamedOutputs(context, entries.outputs, names);
}

// ---------------------------------------------------------------------------
// Whether an output may be renamed, told without the mirror.  The generator
// names the variables of the steps first: each parameter of a step's
// function that needs one and each local of an inline template takes its
// name, or that name followed by digits when a name equal to it ignoring
// ASCII case is taken, and the error variable and the function's inputs hold
// theirs from the start.  Each output then takes its name in turn.  So an
// output can only be renamed when its name, less none or some of its
// trailing digits, equals ignoring case one of those names, or the name of an
// earlier output.

// Names are compared by a hash of their text with ASCII case folded, which
// is taken a character at a time, so that the hashes of a name's beginnings
// come on the way.  Two names of one hash count as equal: that can only make
// the mirror run where it was not needed.
class FoldedHash {
 public:
  void add(char16_t c) { hash_ = (hash_ ^ CCodeGenerator::foldAsciiCase(c)) * 0x100000001b3; }
  uint64_t value() const { return hash_ == 0 ? 1 : hash_; }

 private:
  uint64_t hash_ = 0xcbf29ce484222325;
};

uint64_t foldedHash(std::string_view name) {
  FoldedHash hash;
  for (const char c : name)
    hash.add(static_cast<unsigned char>(c));
  return hash.value();
}

// A set of hashes, open-addressed; 0 marks a free slot.
class HashSet {
 public:
  // False when the hash was there.
  bool add(uint64_t hash) {
    if (2 * (count_ + 1) > slots_.size())
      grow();
    uint64_t& slot = slots_[slotOf(hash)];
    if (slot == hash)
      return false;
    slot = hash;
    ++count_;
    return true;
  }
  bool contains(uint64_t hash) const { return !slots_.empty() && slots_[slotOf(hash)] == hash; }

 private:
  // The slot that holds `hash`, or the free one where it goes.
  size_t slotOf(uint64_t hash) const {
    const size_t mask = slots_.size() - 1;
    size_t i = static_cast<size_t>(hash ^ hash >> 29) & mask;
    while (slots_[i] != 0 && slots_[i] != hash)
      i = (i + 1) & mask;
    return i;
  }
  void grow() {
    std::vector<uint64_t> old(std::max<size_t>(64, 2 * slots_.size()), 0);
    old.swap(slots_);
    for (const uint64_t hash : old) {
      if (hash != 0)
        slots_[slotOf(hash)] = hash;
    }
  }

  std::vector<uint64_t> slots_;
  size_t count_ = 0;
};

bool outputMayBeRenamed(CheckContext& context) {
  HashSet stepNames;
  uint64_t lengths = 0;  // bit n set: a name of n characters, the last bit for longer ones
  const auto addStepName = [&](std::string_view name) {
    stepNames.add(foldedHash(name));
    lengths |= uint64_t{1} << std::min<size_t>(name.size(), 63);
  };
  if (const std::optional<std::string_view> errorVariable =
          context.templateFile.directiveValue(DirectiveKey::kErrorVarName))
    addStepName(*errorVariable);
  const char16_t* lastInput = nullptr;
  for (uint32_t k = 0; k < context.request.inputCount; ++k) {
    const char16_t* const name = context.request.inputs[k].functionParameterName;
    if (name != lastInput)
      addStepName(context.names.of(name));
    lastInput = name;
  }
  for (const FunctionFacts& function : context.usedFunctions()) {
    for (const Parameter* parameter : function.function->parameters)
      addStepName(parameter->name);
    if (function.function->isInline()) {
      for (const CCodeGenerator::LocalVarDecl* local : function.function->localVarDecls)
        addStepName(local->name);
    }
  }

  HashSet outputs;
  std::vector<uint64_t> beginnings;  // the hash of each name's first n characters
  std::vector<char16_t> characters;
  for (uint32_t k = 0; k < context.request.outputCount; ++k) {
    const CodeGenRequestBinding& output = context.request.outputs[k];
    if (context.entryParameter(output) == nullptr)
      continue;  // the generator names no variable for it
    const char16_t* const name = output.functionParameterName;
    characters.clear();
    if (context.names.isPlain(name)) {
      for (const char16_t* c = name; *c != u'\0'; ++c)
        characters.push_back(*c);
    } else {
      for (const char c : context.names.of(name))
        characters.push_back(static_cast<unsigned char>(c));
    }
    FoldedHash hash;
    beginnings.assign(1, hash.value());
    for (const char16_t c : characters) {
      hash.add(c);
      beginnings.push_back(hash.value());
    }
    // The name less none or some of its trailing digits.
    for (size_t length = characters.size();; --length) {
      if ((lengths >> std::min<size_t>(length, 63) & 1) != 0 &&
          stepNames.contains(beginnings[length]))
        return true;
      if (length == 0 || characters[length - 1] < u'0' || characters[length - 1] > u'9')
        break;
    }
    if (!outputs.add(beginnings.back()))
      return true;
  }
  return false;
}

void checkWarnings(CheckContext& context, bool addsSizes) {
  std::vector<TaskFinding>& list = context.findings.list;
  list.insert(list.end(), std::make_move_iterator(context.valueWarnings.begin()),
              std::make_move_iterator(context.valueWarnings.end()));
  std::optional<MirrorContext> mirror;
  // The size entries that AUTO_GEN_ARRAY_SIZE_PARAMS adds take names too;
  // the mirror knows them.
  if (addsSizes || context.anyUnset || outputMayBeRenamed(context)) {
    mirror.emplace(context);
    mirrorNames(*mirror);
    list.insert(list.end(), std::make_move_iterator(mirror->unset.begin()),
                std::make_move_iterator(mirror->unset.end()));
  }
  checkInputTypes(context, list);
  if (mirror) {
    list.insert(list.end(), std::make_move_iterator(mirror->renamed.begin()),
                std::make_move_iterator(mirror->renamed.end()));
  }
}

}  // namespace

std::vector<TaskFinding> checkTemplateFiles(const TaskFile& task) {
  Findings findings;
  const CodeGenRequest& request = *task.request();
  if (request.stepCount == 0)
    return {};
  const std::string reason = unreadableReason(narrow(request.steps[0].templatePath));
  if (!reason.empty()) {
    findings.error(task.places().stepTemplate(0), "step 0 names the template file " +
                                                      toUtf8(request.steps[0].templatePath) +
                                                      ", which cannot be read: " + reason);
  }
  return std::move(findings.list);
}

std::vector<TaskFinding> checkTaskAgainstTemplate(const TaskFile& task,
                                                  const Template& templateFile) {
  if (task.request()->stepCount == 0)
    return {};
  CheckContext context(task, templateFile);
  const bool addsSizes = templateFile.directive(DirectiveKey::kAutoGenArraySizeParams) != nullptr;
  checkSteps(context, !addsSizes);
  if (!context.findings.hasErrors)
    checkWarnings(context, addsSizes);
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

  CCodeGenErrorManager templateErrors;
  const std::unique_ptr<const Template> templateFile =
      CCodeGenerator::parseTemplate(narrow(request.steps[0].templatePath), templateErrors);
  if (templateFile == nullptr)
    return true;  // the generator reports the template's own errors
  const std::string templateName = toUtf8(request.steps[0].templatePath);
  for (const CCodeGenerator::TemplateWarning& warning :
       CCodeGenerator::lintTemplate(*templateFile)) {
    diagnostics << formatGccRecord(CCodeGenerator::diagnosticRecord(
        templateName, warning, CCodeGenerator::Severity::kWarning));
  }

  bool ok = true;
  for (const TaskFinding& finding : checkTaskAgainstTemplate(task, *templateFile)) {
    diagnostics << findingLine(taskFileName, finding) << "\n";
    ok = ok && !finding.isError;
  }
  diagnostics << std::flush;
  return ok;
}

}  // namespace OrvekHost
