#include "engine/generation_plan.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "engine/configured_values.h"
#include "model/ascii_folded_hash.h"
#include "model/c_identifier.h"
#include "model/directive.h"
#include "model/local_var_decl.h"
#include "model/parameter.h"
#include "model/template.h"
#include "model/template_function.h"
#include "model/unique_names.h"
#include "platform/text/ascii.h"

namespace CCodeGenerator {

std::span<const PlannedParameter> GenerationPlan::parametersOf(uint32_t step) const {
  const PlannedStep& planned = steps[step];
  const size_t end = step + 1 < steps.size() ? steps[step + 1].firstParameter : parameters.size();
  return std::span<const PlannedParameter>(parameters)
      .subspan(planned.firstParameter, end - planned.firstParameter);
}

std::string_view GenerationPlan::ownName(uint32_t index) const {
  const PlannedParameter& planned = parameters[index];
  if (!planned.tookName)
    return {};
  if (planned.binding != Binding::kFunctionInput)
    return planned.variable;
  return replacedNames.at(index);
}

std::span<const std::string_view> GenerationPlan::localsOf(uint32_t step) const {
  const PlannedStep& planned = steps[step];
  const size_t end = step + 1 < steps.size() ? steps[step + 1].firstLocal : localNames.size();
  return std::span<const std::string_view>(localNames)
      .subspan(planned.firstLocal, end - planned.firstLocal);
}

namespace {

// The first parameter whose name equals `name` ignoring ASCII case, or -1.
int32_t parameterNamed(const TemplateFunction& function, std::string_view name) {
  const auto& parameters = function.parameters;
  for (size_t p = 0; p < parameters.size(); ++p) {
    if (equalsIgnoringAsciiCase(parameters[p]->name, name))
      return static_cast<int32_t>(p);
  }
  return -1;
}

// What planning needs of a template function, found once for each one that
// steps name: for each parameter, the first parameter of a name equal to its
// own ignoring ASCII case, which stands for both wherever names are matched
// so.
struct FunctionFacts {
  explicit FunctionFacts(const TemplateFunction& function) : function(function) {
    const auto& list = function.parameters;
    sameName.resize(list.size());
    for (size_t p = 0; p < list.size(); ++p) {
      sameName[p] = static_cast<uint32_t>(p);
      for (size_t q = 0; q < p; ++q) {
        if (equalsIgnoringAsciiCase(list[q]->name, list[p]->name)) {
          sameName[p] = static_cast<uint32_t>(q);
          break;
        }
      }
    }
    // Each array's SIZE_PARAM parameter, matched by exact name: the first
    // of that name.
    for (size_t a = 0; a < list.size(); ++a) {
      const Directive* sizeParameter = list[a]->sizeParamDirective();
      if (sizeParameter == nullptr)
        continue;
      for (size_t p = 0; p < list.size(); ++p) {
        if (sizeParameter->valueTextEquals(list[p]->name)) {
          sizes.push_back({static_cast<uint32_t>(a), static_cast<uint32_t>(p)});
          break;
        }
      }
    }
  }
  // The parameter a name of the task names (see parameterNamed), the
  // answers kept by name: steps name the same few parameters again and again.
  int32_t parameterOf(NameId id, std::string_view name) {
    CachedName& cached = cache_[id & (kCacheSize - 1)];
    if (cached.id != id) {
      cached.id = id;
      cached.parameter = parameterNamed(function, name);
    }
    return cached.parameter;
  }

  const TemplateFunction& function;
  std::vector<uint32_t> sameName;
  // (array, its size parameter), positions in the function's parameters,
  // in the order of the arrays.
  std::vector<std::pair<uint32_t, uint32_t>> sizes;

 private:
  struct CachedName {
    NameId id = UINT32_MAX;
    int32_t parameter = -1;
  };
  static constexpr size_t kCacheSize = 64;
  std::array<CachedName, kCacheSize> cache_;
};

// A mark per parameter of the step being planned: `stamp` is that step's
// number plus one while the mark holds, so that marks need no clearing.
struct Mark {
  size_t stamp = 0;
  uint32_t index = 0;
};

// The names of the generated function, handed out as UniqueNames hands them
// out: a name itself the first time, then its first spelling followed by the
// next free number.  A made name is its stem and digits; it can only be
// asked for again, or made from another stem, when some name that is ever
// asked for is that stem followed by digits, or the stem itself ends in a
// digit.  Every other stem only counts, and only the names of the first kind
// go through the registry's index of every name: the names are the same.
class PlanNames {
 public:
  explicit PlanNames(Arena& arena) : arena_(arena) {}

  // Tells of a name that may be asked for or reserved later; every such name
  // is told before the first is.  `name` stays where it is while the plan
  // lives.
  void mayAskFor(std::string_view name) {
    size_t stem = name.size();
    while (stem > 0 && isDigit(name[stem - 1]))
      --stem;
    // Made numbers have no leading zero.
    if (stem > 0 && stem < name.size() && name[stem] != '0')
      tailedStems_.insert(name.substr(0, stem));
  }

  // `name` must stay where it is while the plan lives.
  void reserve(std::string_view name) {
    if (endsInADigit(name) || stemOf(name).first.indexed)
      exact_.reserveName(std::string(name));
  }

  // `name` must stay where it is while the plan lives.
  std::string_view take(std::string_view name) {
    if (endsInADigit(name))
      return takeIndexed(name);
    const auto [stem, isNew] = stemOf(name);
    if (stem.indexed)
      return takeIndexed(name);
    if (isNew)
      return name;
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, stem.next++).ptr;
    const size_t suffix = static_cast<size_t>(end - digits);
    char* const made = static_cast<char*>(arena_.allocateBytes(stem.spelling.size() + suffix, 1));
    std::memcpy(made, stem.spelling.data(), stem.spelling.size());
    std::memcpy(made + stem.spelling.size(), digits, suffix);
    return std::string_view(made, stem.spelling.size() + suffix);
  }

  std::string_view keep(std::string_view text) {
    if (text.empty())
      return {};
    char* const copy = static_cast<char*>(arena_.allocateBytes(text.size(), 1));
    std::memcpy(copy, text.data(), text.size());
    return std::string_view(copy, text.size());
  }

 private:
  struct Stem {
    std::string_view spelling;  // as first asked for
    uint32_t next = 1;
    bool indexed = false;  // its names go through the registry's index
  };

  static bool isDigit(char c) { return c >= '0' && c <= '9'; }
  static bool endsInADigit(std::string_view name) { return !name.empty() && isDigit(name.back()); }

  std::string_view takeIndexed(std::string_view name) {
    exact_.makeUniqueName(name, scratch_);
    return keep(scratch_);
  }

  // The stem of `name`, which does not end in a digit, ignoring ASCII
  // case, and whether it is new.  The
  // names asked for most are those of the parameters, each always in the
  // same place: the last stem of each place is kept.
  std::pair<Stem&, bool> stemOf(std::string_view name) {
    RecentStem& recent =
        recent_[(reinterpret_cast<uintptr_t>(name.data()) >> 3) & (kRecentStems - 1)];
    if (recent.name.data() == name.data() && recent.name.size() == name.size())
      return {*recent.stem, false};
    const auto [entry, isNew] = stems_.try_emplace(name, Stem{name});
    if (isNew)
      entry->second.indexed = tailedStems_.contains(name);
    recent = {name, &entry->second};
    return {entry->second, isNew};
  }

  Arena& arena_;
  UniqueNames exact_;
  std::string scratch_;
  // The stems that some name asked for is followed by digits.
  std::unordered_set<std::string_view, AsciiFoldedHash, AsciiFoldedEqual> tailedStems_;
  std::unordered_map<std::string_view, Stem, AsciiFoldedHash, AsciiFoldedEqual> stems_;
  struct RecentStem {
    std::string_view name;
    Stem* stem = nullptr;
  };
  static constexpr size_t kRecentStems = 64;
  std::array<RecentStem, kRecentStems> recent_{};
};

}  // namespace

class GenerationPlanner {
 public:
  GenerationPlanner(const Template& templateFile, const Task& task, std::string_view functionName,
                    GenerationPlan& plan)
      : template_(templateFile), task_(task), functionName_(functionName), plan_(plan) {}

  void run() {
    bindSteps();
    const bool addsSizes = template_.directive(DirectiveKey::kAutoGenArraySizeParams) != nullptr;
    planEntries(task_.inputs, false, addsSizes, plan_.inputs);
    planEntries(task_.outputs, true, addsSizes, plan_.outputs);
    bindFunctionInputs();
    nameVariables();
    nameOutputs();
    planArrayDeclarations();
    noteNames();
    findFailureBeforeWriting(addsSizes);
  }

 private:
  // --- Binding: what each parameter is given, step by step.

  FunctionFacts& factsOf(const TemplateFunction& function) {
    if (lastFacts_ != nullptr && &lastFacts_->function == &function)
      return *lastFacts_;
    const auto [entry, isNew] = facts_.try_emplace(&function, nullptr);
    if (isNew)
      entry->second = std::make_unique<FunctionFacts>(function);
    lastFacts_ = entry->second.get();
    return *lastFacts_;
  }

  void note(PlanNote::Kind kind, uint32_t step, uint32_t index, uint32_t first = 0) {
    PlanNote& added = plan_.notes.emplace_back();
    added.kind = kind;
    added.step = step;
    added.index = index;
    added.first = first;
  }

  // The facts of the template function a step names, null when the
  // template does not define it.  Steps name a few functions again and
  // again: the answers are kept by name.
  FunctionFacts* factsOfStep(const TaskStep& step) {
    NamedFunction& cached = namedFunctions_[step.function & (kNamedFunctions - 1)];
    if (cached.name != step.function) {
      const TemplateFunction* function = template_.templateFunction(task_.names[step.function]);
      cached.name = step.function;
      cached.facts = function != nullptr ? &factsOf(*function) : nullptr;
    }
    return cached.facts;
  }

  void bindSteps() {
    const size_t stepCount = task_.steps.size();
    reserveToFill(plan_.steps, stepCount);
    reserveToFill(plan_.valueTargets, task_.values.size());
    plan_.valueTargets.assign(task_.values.size(), kNoIndex);
    reserveToFill(plan_.linkTargets, task_.links.size());
    plan_.linkTargets.assign(task_.links.size(), kNoIndex);
    // Each step's function, and room for all their parameters at once.
    size_t parameterCount = 0;
    reserveToFill(stepFacts_, stepCount);
    for (const TaskStep& step : task_.steps) {
      FunctionFacts* const facts = factsOfStep(step);
      stepFacts_.push_back(facts);
      plan_.steps.push_back({facts != nullptr ? &facts->function : nullptr, 0, 0});
      if (facts != nullptr)
        parameterCount += facts->function.parameters.size();
    }
    reserveToFill(plan_.parameters, parameterCount);
    for (uint32_t s = 0; s < stepCount; ++s) {
      const TaskStep& step = task_.steps[s];
      PlannedStep& planned = plan_.steps[s];
      planned.firstParameter = static_cast<uint32_t>(plan_.parameters.size());
      planned.firstLocal = static_cast<uint32_t>(plan_.localNames.size());
      if (planned.function == nullptr) {
        note(PlanNote::Kind::kUndefinedFunction, s, 0);
        noteLinkSources(s, step);
        continue;
      }
      FunctionFacts& facts = *stepFacts_[s];
      fitMarks(planned.function->parameters.size());
      markValues(s, step, facts);
      markLinks(s, step, facts);
      noteLinkSources(s, step);
      bindParameters(s, step, facts);
    }
  }

  void fitMarks(size_t parameterCount) {
    if (valueMarks_.size() < parameterCount) {
      valueMarks_.resize(parameterCount);
      linkMarks_.resize(parameterCount);
    }
  }

  // The value of each parameter is the first that names it; the others, and
  // values naming no parameter, are noted.
  void markValues(uint32_t s, const TaskStep& step, FunctionFacts& facts) {
    const size_t stamp = size_t{s} + 1;
    const std::span<const TaskValue> values = task_.valuesOf(step);
    for (uint32_t i = 0; i < values.size(); ++i) {
      const NameId name = values[i].parameter;
      const int32_t p = facts.parameterOf(name, task_.names[name]);
      if (p < 0) {
        note(PlanNote::Kind::kValueNamesNoParameter, s, i);
        continue;
      }
      // The step's parameters are planned next, from this position on.
      plan_.valueTargets[step.firstValue + i] =
          static_cast<uint32_t>(plan_.parameters.size()) + static_cast<uint32_t>(p);
      Mark& first = valueMarks_[facts.sameName[static_cast<size_t>(p)]];
      if (first.stamp == stamp) {
        note(PlanNote::Kind::kSecondValue, s, i, first.index);
        continue;
      }
      first = {stamp, i};
    }
  }

  // Likewise only the first link of each parameter counts.
  void markLinks(uint32_t s, const TaskStep& step, FunctionFacts& facts) {
    const size_t stamp = size_t{s} + 1;
    const std::span<const TaskLink> links = task_.linksOf(step);
    for (uint32_t j = 0; j < links.size(); ++j) {
      const NameId name = links[j].parameter;
      const int32_t p = facts.parameterOf(name, task_.names[name]);
      if (p < 0) {
        note(PlanNote::Kind::kLinkNamesNoParameter, s, j);
        continue;
      }
      plan_.linkTargets[step.firstLink + j] =
          static_cast<uint32_t>(plan_.parameters.size()) + static_cast<uint32_t>(p);
      Mark& first = linkMarks_[facts.sameName[static_cast<size_t>(p)]];
      if (first.stamp == stamp) {
        note(PlanNote::Kind::kSecondLink, s, j, first.index);
        continue;
      }
      first = {stamp, j};
    }
  }

  // Only a link from an earlier step can feed a parameter: later steps are
  // not bound yet.
  void noteLinkSources(uint32_t s, const TaskStep& step) {
    const std::span<const TaskLink> links = task_.linksOf(step);
    for (uint32_t j = 0; j < links.size(); ++j) {
      const TaskLink& link = links[j];
      if (link.fromStep >= task_.steps.size()) {
        note(PlanNote::Kind::kLinkFromNoStep, s, j);
      } else if (link.fromStep == s) {
        note(PlanNote::Kind::kLinkFromItself, s, j);
      } else if (link.fromStep > s) {
        note(PlanNote::Kind::kLinkFromLaterStep, s, j);
      } else if (plan_.steps[link.fromStep].function != nullptr &&
                 feedingParameter(link) == kNoIndex) {
        note(PlanNote::Kind::kLinkFromNoParameter, s, j);
      }
    }
  }

  // The planned parameter of step `fromStep` that a link from its parameter
  // `from` reaches: the first whose name equals it ignoring ASCII case.
  uint32_t feedingParameter(const TaskLink& link) {
    const PlannedStep& source = plan_.steps[link.fromStep];
    if (source.function == nullptr)
      return kNoIndex;
    const int32_t p = stepFacts_[link.fromStep]->parameterOf(link.from, task_.names[link.from]);
    return p < 0 ? kNoIndex : source.firstParameter + static_cast<uint32_t>(p);
  }

  void bindParameters(uint32_t s, const TaskStep& step, const FunctionFacts& facts) {
    const size_t stamp = size_t{s} + 1;
    const TemplateFunction& function = facts.function;
    const auto& parameters = function.parameters;
    const uint32_t first = static_cast<uint32_t>(plan_.parameters.size());
    for (size_t p = 0; p < parameters.size(); ++p) {
      PlannedParameter& planned = plan_.parameters.emplace_back();
      planned.parameter = parameters[p];
      const uint32_t named = facts.sameName[p];
      if (valueMarks_[named].stamp == stamp)
        planned.value = step.firstValue + valueMarks_[named].index;
      if (linkMarks_[named].stamp == stamp) {
        const TaskLink& link = task_.linksOf(step)[linkMarks_[named].index];
        if (link.fromStep < s)
          planned.source = feedingParameter(link);
        if (planned.value != kNoIndex && named == p)
          note(PlanNote::Kind::kValueAndLink, s, linkMarks_[named].index, valueMarks_[named].index);
      }
    }
    // Each array's SIZE_PARAM parameter, matched by exact name.  Of the
    // arrays that name one size parameter, the first that a link feeds is
    // the one whose size it takes.
    for (const auto& [a, p] : facts.sizes) {
      PlannedParameter& array = plan_.parameters[first + a];
      PlannedParameter& size = plan_.parameters[first + p];
      array.size = first + p;
      if (size.array == kNoIndex || plan_.parameters[size.array].source == kNoIndex)
        size.array = first + a;
    }
    if (function.isInline())
      plan_.localNames.resize(plan_.localNames.size() + function.localVarDecls.size());
  }

  // --- The generated function's parameters.

  // The planned parameter an entry stands for: in its step, the first
  // parameter whose name equals the entry's ignoring ASCII case.  Notes an
  // entry naming a step or a parameter that does not exist.
  // `parameter` is the task's name of the parameter, kNoIndex for a size
  // entry, which names it by the template's name.
  uint32_t resolveEntry(const PlannedEntry& entry, NameId parameter, uint32_t position,
                        bool isOutput) {
    PlanNote::Kind problem = PlanNote::Kind::kEntryNamesNoStep;
    if (entry.step < plan_.steps.size()) {
      const PlannedStep& step = plan_.steps[entry.step];
      // A step without a function is noted already; its entries stand for nothing.
      if (step.function == nullptr)
        return kNoIndex;
      const int32_t p = parameter != kNoIndex
                            ? stepFacts_[entry.step]->parameterOf(parameter, entry.parameterName)
                            : parameterNamed(*step.function, entry.parameterName);
      if (p >= 0)
        return step.firstParameter + static_cast<uint32_t>(p);
      problem = PlanNote::Kind::kEntryNamesNoParameter;
    }
    note(problem, entry.step, position);
    plan_.notes.back().isOutput = isOutput;
    return kNoIndex;
  }

  // The task's entries, each followed, when the template asks for size
  // parameters, by an entry "<name>Size" for the SIZE_PARAM parameter of
  // its parameter, and that one by the entry of its own SIZE_PARAM, and so
  // on.  After an entry that stands for nothing, or a loop of SIZE_PARAM
  // directives, no more size entries are added: a run stops there.
  void planEntries(const std::vector<TaskEntry>& entries, bool isOutput, bool addsSizes,
                   std::vector<PlannedEntry>& out) {
    reserveLarge(out, entries.size());
    bool stopped = !addsSizes;
    size_t chainLength = 0;
    for (uint32_t k = 0; k < entries.size(); ++k) {
      roomForOneMore(out);
      PlannedEntry& entry = out.emplace_back();
      entry.name = task_.names[entries[k].name];
      entry.parameterName = task_.names[entries[k].parameter];
      entry.step = entries[k].step;
      entry.origin = k;
      entry.parameter = resolveEntry(entry, entries[k].parameter,
                                     static_cast<uint32_t>(out.size() - 1), isOutput);
      while (!stopped) {
        const PlannedEntry& last = out.back();
        if (last.parameter == kNoIndex) {
          stopped = true;
          break;
        }
        const Parameter& parameter = *plan_.parameters[last.parameter].parameter;
        const Directive* sizeParameter = parameter.sizeParamDirective();
        if (sizeParameter == nullptr) {
          chainLength = 0;
          break;
        }
        const PlannedStep& step = plan_.steps[last.step];
        if (++chainLength > step.function->parameters.size()) {
          note(PlanNote::Kind::kSizeParamLoop, last.step, static_cast<uint32_t>(out.size() - 1));
          plan_.notes.back().isOutput = isOutput;
          stopped = true;
          break;
        }
        std::string sizeParameterName;
        sizeParameter->getValueText(sizeParameterName);
        const int32_t size = parameterNamed(*step.function, sizeParameterName);
        std::string sizeEntryName(last.name);
        sizeEntryName += "Size";
        PlannedEntry added;
        added.name = keep(sizeEntryName);
        added.parameterName =
            size < 0 ? std::string_view() : std::string_view(step.function->parameters[size]->name);
        added.step = last.step;
        added.origin = k;
        added.addedForSize = true;
        roomForOneMore(out);
        out.push_back(added);
        out.back().parameter =
            resolveEntry(out.back(), kNoIndex, static_cast<uint32_t>(out.size() - 1), isOutput);
      }
    }
  }

  // Every parameter that a function input names (ignoring ASCII case) is
  // passed that input, the last one when several name it; the first input
  // of each name is the one the generated function declares.
  void bindFunctionInputs() {
    std::unordered_map<std::string_view, uint32_t> declared;
    for (uint32_t k = 0; k < plan_.inputs.size(); ++k) {
      PlannedEntry& input = plan_.inputs[k];
      input.declares = declared.try_emplace(input.name, k).second;
      if (input.step >= plan_.steps.size())
        continue;
      const PlannedStep& step = plan_.steps[input.step];
      if (step.function == nullptr)
        continue;
      const size_t count = step.function->parameters.size();
      for (size_t p = 0; p < count; ++p) {
        PlannedParameter& planned = plan_.parameters[step.firstParameter + p];
        if (equalsIgnoringAsciiCase(input.parameterName, planned.parameter->name))
          planned.input = k;
      }
    }
  }

  // --- Names.

  std::string_view keep(std::string_view text) {
    if (text.empty())
      return {};
    char* const copy = static_cast<char*>(plan_.names_->allocateBytes(text.size(), 1));
    std::memcpy(copy, text.data(), text.size());
    return std::string_view(copy, text.size());
  }
  std::string_view take(std::string_view name) { return names_->take(name); }

  // Tells the names every name that the error variable, the inputs, the
  // steps and the outputs may ask for.
  void tellPossibleNames(std::string_view errorVariable) {
    names_->mayAskFor(errorVariable);
    for (const std::vector<PlannedEntry>* entries : {&plan_.inputs, &plan_.outputs}) {
      for (const PlannedEntry& entry : *entries)
        names_->mayAskFor(entry.name);
    }
    for (const auto& [function, facts] : facts_) {
      for (const Parameter* parameter : function->parameters)
        names_->mayAskFor(parameter->name);
      for (const LocalVarDecl* local : function->localVarDecls)
        names_->mayAskFor(local->name);
    }
  }

  // The variable of planned parameter `of` as an argument.
  static PlannedArgument named(uint32_t of, bool address = false) {
    PlannedArgument argument;
    argument.of = of;
    argument.address = address;
    return argument;
  }

  // What a parameter fed by `feeding` is passed: the feeding parameter's
  // value (its variable, or what the caller's pointer that it is points to),
  // or, when it has no variable, what its own step passed for it.
  PlannedArgument fedArgument(uint32_t feeding) {
    const PlannedParameter& source = plan_.parameters[feeding];
    if (source.variable.empty())
      return source.argument;
    PlannedArgument argument = named(feeding);
    argument.dereference = source.throughPointer;
    return argument;
  }

  // `*name`, kept with the plan's names.
  std::string_view valueThroughPointer(std::string_view name) {
    std::string text = "*";
    text += name;
    return keep(text);
  }

  // A configured value: a scalar input is passed as a literal; a time
  // stamp, an array or an output gets a variable of its own.
  void passConfiguredValue(uint32_t index, PlannedParameter& planned) {
    const Parameter& parameter = *planned.parameter;
    planned.binding = Binding::kConfigured;
    if (valueUseOf(parameter) != ValueUse::kLiteral) {
      planned.variable = take(parameter.name);
      planned.tookName = true;
      planned.argument = named(index, parameter.isOutput() && !parameter.isArray());
    } else {
      planned.argument.isLiteral = true;
      planned.argument.of = index;
    }
  }

  // A parameter without a value or a function input: an input fed by a
  // link passes what feeds it, an output fed by a link writes into the
  // feeding variable, the size of an array fed by a link is the feeding
  // array's size; anything else gets a variable of its own.
  void passUnconfigured(uint32_t index, PlannedParameter& planned) {
    const Parameter& parameter = *planned.parameter;
    const bool address = parameter.isOutput() && !parameter.isArray();
    const uint32_t source = planned.source;
    if (source != kNoIndex && parameter.isOutput() && !plan_.parameters[source].variable.empty()) {
      const PlannedParameter& feeding = plan_.parameters[source];
      planned.binding = Binding::kSharesSource;
      planned.variable = feeding.variable;
      planned.throughPointer = feeding.throughPointer;
      // What the feeding output passed, which may be the generated
      // function's parameter that it writes through.
      planned.argument = feeding.parameter->isOutput() ? feeding.argument : named(index, address);
    } else if (source != kNoIndex && !parameter.isOutput()) {
      planned.binding = Binding::kFed;
      planned.argument = fedArgument(source);
    } else if (parameter.isOutput()) {
      // Also an output fed by a parameter without a variable (one passed a
      // literal): there is nothing to update in place.
      planned.binding = Binding::kOwnOutput;
      planned.variable = take(parameter.name);
      planned.tookName = true;
      planned.argument = named(index, address);
    } else if (const uint32_t feedingArray = arraySource(planned);
               feedingArray != kNoIndex && plan_.parameters[feedingArray].size != kNoIndex) {
      const uint32_t feedingSize = plan_.parameters[feedingArray].size;
      planned.binding = Binding::kFedSize;
      planned.variable = plan_.parameters[feedingSize].variable;
      planned.throughPointer = plan_.parameters[feedingSize].throughPointer;
      planned.argument = fedArgument(feedingSize);
    } else {
      planned.binding = Binding::kUnset;
      planned.variable = take(parameter.name);
      planned.tookName = true;
      planned.argument = named(index);
    }
  }

  // The parameter that feeds the array this one is the size of.
  uint32_t arraySource(const PlannedParameter& planned) const {
    return planned.array == kNoIndex ? kNoIndex : plan_.parameters[planned.array].source;
  }

  // The error variable and the function's inputs are names of the generated
  // function from the start: step variables and outputs must not take them.
  // Then each step's parameters take their variables in order, and the
  // locals of an inline template theirs after them.
  void nameVariables() {
    const std::optional<std::string_view> errorVariable =
        template_.directiveValue(DirectiveKey::kErrorVarName);
    names_.emplace(*plan_.names_);
    tellPossibleNames(errorVariable.value_or(""));
    if (errorVariable) {
      plan_.errorVariable = *errorVariable;
      names_->reserve(plan_.errorVariable);
    }
    for (const PlannedEntry& input : plan_.inputs)
      names_->reserve(input.name);

    for (uint32_t s = 0; s < plan_.steps.size(); ++s) {
      const PlannedStep& step = plan_.steps[s];
      if (step.function == nullptr)
        continue;
      const size_t count = step.function->parameters.size();
      for (size_t p = 0; p < count; ++p) {
        const uint32_t index = step.firstParameter + static_cast<uint32_t>(p);
        PlannedParameter& planned = plan_.parameters[index];
        if (planned.value != kNoIndex)
          passConfiguredValue(index, planned);
        if (planned.input != kNoIndex) {
          // A parameter of the generated function wins over a configured
          // value, whose variable is named all the same, as the value came
          // first; it is passed as it is, without '&' even for an output.
          if (planned.tookName)
            plan_.replacedNames.emplace(index, planned.variable);
          planned.binding = Binding::kFunctionInput;
          planned.variable = plan_.inputs[planned.input].name;
          planned.throughPointer = planned.parameter->isOutput() && !planned.parameter->isArray();
          planned.argument = named(index);
        } else if (planned.value == kNoIndex) {
          passUnconfigured(index, planned);
        }
      }
      if (step.function->isInline()) {
        const auto& locals = step.function->localVarDecls;
        for (size_t l = 0; l < locals.size(); ++l)
          plan_.localNames[step.firstLocal + l] = take(locals[l]->name);
      }
    }
  }

  // The copy to an output reads the step's variable for its parameter: the
  // last of the step's parameters of that name (ignoring ASCII case) that
  // has one (what it points to, for the caller's pointer), or the name
  // itself when none has.
  std::string_view copySource(const PlannedEntry& output) {
    const std::span<const PlannedParameter> parameters = plan_.parametersOf(output.step);
    for (size_t p = parameters.size(); p-- > 0;) {
      const PlannedParameter& planned = parameters[p];
      if (!planned.variable.empty() &&
          equalsIgnoringAsciiCase(planned.parameter->name, output.parameterName))
        return planned.throughPointer ? valueThroughPointer(planned.variable) : planned.variable;
    }
    return output.parameterName;
  }

  void nameOutputs() {
    bool anyRenamed = false;
    for (PlannedEntry& output : plan_.outputs) {
      if (output.parameter == kNoIndex)
        continue;
      output.finalName = take(output.name);
      output.copySource = copySource(output);
      // The size of an output array that the step is given, not one it
      // writes: the generated function returns it all the same.
      output.returnsArgument =
          output.addedForSize && !plan_.parameters[output.parameter].parameter->isOutput();
      anyRenamed = anyRenamed || output.finalName != output.name;
    }
    if (anyRenamed)
      findOwnersOfRenamedOutputs();
  }

  // An output is renamed when a name equal to its own ignoring ASCII case
  // was taken before: the first such name, in the order names were taken,
  // is the one the registry holds, and its taker is the owner.
  void findOwnersOfRenamedOutputs() {
    struct Taken {
      std::string_view name;
      NameOwner owner;
    };
    std::unordered_map<std::string_view, Taken, AsciiFoldedHash, AsciiFoldedEqual> first;
    const auto add = [&](std::string_view name, NameOwner::Kind kind, uint32_t step,
                         std::string_view subject) {
      if (!name.empty())
        first.try_emplace(name, Taken{name, NameOwner{kind, step, subject}});
    };
    add(plan_.errorVariable, NameOwner::Kind::kErrorVariable, 0, {});
    for (const PlannedEntry& input : plan_.inputs)
      add(input.name, NameOwner::Kind::kFunctionInput, 0, input.name);
    for (uint32_t s = 0; s < plan_.steps.size(); ++s) {
      const uint32_t count = static_cast<uint32_t>(plan_.parametersOf(s).size());
      for (uint32_t p = 0; p < count; ++p)
        add(plan_.ownName(plan_.parameterIndex(s, p)), NameOwner::Kind::kStepVariable, s, {});
      const TemplateFunction* function = plan_.steps[s].function;
      for (const std::string_view local : plan_.localsOf(s))
        add(local, NameOwner::Kind::kInlineLocal, s, function->getName());
    }
    for (PlannedEntry& output : plan_.outputs) {
      if (output.parameter == kNoIndex)
        continue;
      if (output.finalName != output.name) {
        const Taken& taken = first.at(output.name);
        output.takenName = taken.name;
        output.owner = taken.owner;
      }
      add(output.finalName, NameOwner::Kind::kOutput, 0, output.name);
    }
  }

  // An array entry whose ARRAY_SIZE reads what the parameter list has not
  // declared before it (a later input, a variable of a step) is declared as
  // the pointer C makes of it: a size there would name nothing yet.
  void planArrayDeclarations() {
    std::unordered_map<std::string_view, uint32_t> declaredAt;
    for (uint32_t k = 0; k < plan_.inputs.size(); ++k) {
      if (plan_.inputs[k].declares)
        declaredAt.try_emplace(plan_.inputs[k].name, k);
    }
    // Most sizes name no parameter of their function (a number, a macro):
    // that is found once for each.
    std::unordered_map<const Parameter*, bool> sizeNamesAParameter;
    const auto plan = [&](PlannedEntry& entry, uint32_t declaredBefore) {
      if (entry.parameter == kNoIndex)
        return;
      const Parameter& parameter = *plan_.parameters[entry.parameter].parameter;
      const Directive* size = parameter.arraySizeDirective();
      if (!parameter.isArray() || size == nullptr)
        return;
      const auto [known, isNew] = sizeNamesAParameter.try_emplace(&parameter, false);
      if (isNew) {
        const TemplateFunction& function = *plan_.steps[entry.step].function;
        known->second = size->anyIdentifier([&](std::string_view name) {
          return std::any_of(function.parameters.begin(), function.parameters.end(),
                             [&](const Parameter* each) { return each->name == name; });
        });
      }
      if (!known->second)
        return;
      entry.declaredAsPointer = size->anyIdentifier([&](std::string_view name) {
        return !declaredBeforeEntry(entry.step, name, declaredAt, declaredBefore);
      });
    };
    for (uint32_t k = 0; k < plan_.inputs.size(); ++k) {
      if (plan_.inputs[k].declares)
        plan(plan_.inputs[k], k);
    }
    for (PlannedEntry& output : plan_.outputs)
      plan(output, static_cast<uint32_t>(plan_.inputs.size()));
  }

  // Whether what an identifier of a step's directive stands for in the
  // parameter list is there before the entry at `declaredBefore`: a name
  // that is no parameter of the step (the template's own), a literal, or an
  // input declared earlier.
  bool declaredBeforeEntry(uint32_t step, std::string_view name,
                           const std::unordered_map<std::string_view, uint32_t>& declaredAt,
                           uint32_t declaredBefore) const {
    for (const PlannedParameter& planned : plan_.parametersOf(step)) {
      if (planned.parameter->name != name)
        continue;
      std::string_view text = planned.variable;
      if (text.empty()) {
        if (planned.argument.isLiteral)
          return true;
        text = plan_.nameOf(planned.argument);
      }
      const auto found = declaredAt.find(text);
      return found != declaredAt.end() && found->second < declaredBefore;
    }
    return true;
  }

  void noteEntry(PlanNote::Kind kind, const PlannedEntry& entry, uint32_t position, bool isOutput,
                 uint32_t first = 0) {
    note(kind, entry.step, position, first);
    plan_.notes.back().isOutput = isOutput;
  }

  // The generated function's own names against each other and against the
  // names the template gives: its error variable, macros and functions.
  // Inputs of one name are one parameter, so only the inputs that declare
  // one are compared; and an output named like an earlier output or an
  // input is always renamed, so outputs are compared only when one is.
  void noteNames() {
    // The macros' names, and their first bytes, which rule most names out
    // without a look-up.
    std::unordered_set<std::string_view> macroNames;
    std::array<bool, 256> macroStarts{};
    for (const MacroDefinition& macro : template_.macros()) {
      macroNames.insert(macro.name);
      macroStarts[static_cast<unsigned char>(macro.name.front())] = true;
    }
    const auto isMacro = [&](std::string_view name) {
      return !name.empty() && macroStarts[static_cast<unsigned char>(name.front())] &&
             macroNames.contains(name);
    };
    // A name that no parameter can have, or that hides a function the
    // generated code may call: noted for inputs and outputs alike.
    const auto noteUnusableName = [&](const PlannedEntry& entry, uint32_t k, bool isOutput) {
      if (isMacro(entry.name))
        noteEntry(PlanNote::Kind::kEntryNamedLikeMacro, entry, k, isOutput);
      else if (isCOrCppKeyword(entry.name))
        noteEntry(PlanNote::Kind::kEntryNamedLikeKeyword, entry, k, isOutput);
      else if (template_.templateFunction(entry.name) != nullptr ||
               template_.utilityFunction(entry.name) != nullptr)
        noteEntry(PlanNote::Kind::kEntryNamedLikeFunction, entry, k, isOutput);
    };
    std::unordered_map<std::string_view, uint32_t, AsciiFoldedHash, AsciiFoldedEqual> inputNames;
    for (uint32_t k = 0; k < plan_.inputs.size(); ++k) {
      const PlannedEntry& input = plan_.inputs[k];
      if (input.addedForSize || !input.declares)
        continue;
      const auto [first, isNew] = inputNames.try_emplace(input.name, k);
      if (!isNew)
        noteEntry(PlanNote::Kind::kInputsDifferInCase, input, k, false, first->second);
      if (input.name == plan_.errorVariable)
        noteEntry(PlanNote::Kind::kInputNamedLikeErrorVariable, input, k, false);
      noteUnusableName(input, k, false);
    }
    const bool anyRenamed =
        std::any_of(plan_.outputs.begin(), plan_.outputs.end(), [](const PlannedEntry& output) {
          return output.parameter != kNoIndex && output.finalName != output.name;
        });
    std::unordered_map<std::string_view, uint32_t, AsciiFoldedHash, AsciiFoldedEqual> outputNames;
    for (uint32_t k = 0; k < plan_.outputs.size(); ++k) {
      const PlannedEntry& output = plan_.outputs[k];
      if (output.addedForSize)
        continue;
      if (output.parameter != kNoIndex && !plan_.parameters[output.parameter].parameter->isOutput())
        noteEntry(PlanNote::Kind::kOutputNotOut, output, k, true);
      if (!anyRenamed || output.parameter == kNoIndex) {
        // Named as the task says, or noted already and not named.
      } else if (const auto input = inputNames.find(output.name); input != inputNames.end()) {
        noteEntry(PlanNote::Kind::kOutputNamedLikeInput, output, k, true, input->second);
      } else if (const auto [first, isNew] = outputNames.try_emplace(output.name, k); !isNew) {
        noteEntry(PlanNote::Kind::kOutputNamedLikeOutput, output, k, true, first->second);
      }
      noteUnusableName(output, k, true);
    }
    if (!functionName_.empty() &&
        (template_.templateFunction(functionName_) != nullptr ||
         template_.utilityFunction(functionName_) != nullptr || isMacro(functionName_)))
      note(PlanNote::Kind::kFunctionNameTaken, 0, 0);
  }

  void findFailureBeforeWriting(bool addsSizes) {
    for (uint32_t n = 0; n < plan_.notes.size(); ++n) {
      const PlanNote& note = plan_.notes[n];
      const bool ofEntry = note.kind == PlanNote::Kind::kEntryNamesNoStep ||
                           note.kind == PlanNote::Kind::kEntryNamesNoParameter ||
                           note.kind == PlanNote::Kind::kSizeParamLoop;
      if (note.isFatal() && (!ofEntry || addsSizes)) {
        plan_.failureBeforeWriting = n;
        return;
      }
    }
  }

 private:
  const Template& template_;
  const Task& task_;
  const std::string_view functionName_;
  GenerationPlan& plan_;
  std::optional<PlanNames> names_;
  std::unordered_map<const TemplateFunction*, std::unique_ptr<FunctionFacts>> facts_;
  FunctionFacts* lastFacts_ = nullptr;
  std::vector<Mark> valueMarks_;
  std::vector<Mark> linkMarks_;
  struct NamedFunction {
    NameId name = UINT32_MAX;
    FunctionFacts* facts = nullptr;
  };
  static constexpr size_t kNamedFunctions = 16;
  std::array<NamedFunction, kNamedFunctions> namedFunctions_{};
  std::vector<FunctionFacts*> stepFacts_;  // of each step
};

GenerationPlan planGeneration(const Template& templateFile, const Task& task,
                              std::string_view functionName) {
  GenerationPlan plan;
  GenerationPlanner(templateFile, task, functionName, plan).run();
  return plan;
}

}  // namespace CCodeGenerator
