// The names handed out for the variables of the generated function and the
// per-step record of which template identifier was given which name.
//
// One object belongs to one generation run (or to one mirror of the
// generator's naming) and is shared by all its steps; nothing in it is seen
// by any other run.  Names are found through a hash index and substitutions
// through their step, so a run costs time in proportion to what it names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/identifier_substitution.h"

namespace CCodeGenerator {

struct UsedName {
  std::string name;         // as first registered, in that case
  uint32_t nextSuffix = 1;  // the suffix tried next for a repeat of `name`
};

// One registered substitution: where its two texts stand in the registry's
// text, and its step.  Every step has some, so they are records of numbers
// rather than strings of their own.
struct StepSubstitution {
  uint32_t fromStart = 0;  // the identifier in the template
  uint32_t fromSize = 0;
  uint32_t toStart = 0;  // the name used in that step
  uint32_t toSize = 0;
  unsigned stepIndex = 0;
  uint32_t nextInStep = UINT32_MAX;  // the next substitution of the step, if any
};

class UniqueNames {
 public:
  static constexpr size_t kNotFound = static_cast<size_t>(-1);

  UniqueNames() = default;
  UniqueNames(const UniqueNames&) = delete;
  UniqueNames& operator=(const UniqueNames&) = delete;

  // A name for a new variable that no earlier call handed out (ignoring ASCII
  // case): `name` itself the first time, otherwise the first-registered
  // spelling followed by the next free decimal suffix. Every name produced is
  // registered.
  void makeUniqueName(std::string_view name, std::string& out);

  // Enters `name` as handed out, unless a name equal to it ignoring ASCII case
  // already is, so that later variables of that name get a suffix.
  void reserveName(const std::string& name);

  // Makes room for `names` more names and `substitutions` more
  // substitutions, so that a run that knows about how many it will make
  // does not grow the registries step by step.
  void reserveRoom(size_t names, size_t substitutions);

  // The position in usedNames() of the name equal to `name` ignoring ASCII
  // case, or kNotFound.
  size_t findUsedName(std::string_view name) const;

  // Records that `from` is written `to` in step `stepIndex`; an empty `to` is
  // not recorded.  Steps are those of a task, numbered from 0: the record of
  // each is found by its number.
  void registerSubstitution(std::string_view from, unsigned stepIndex, std::string_view to);

  // Appends the substitutions of step `stepIndex` to `out`, in registration order.
  void getStepSubstitutions(unsigned stepIndex, SubstitutionList& out) const;

  // The last registered replacement of `name` (ignoring ASCII case) in step
  // `stepIndex`, or `name` itself when there is none.
  void lookupSubstitutedName(const std::string& name, unsigned stepIndex, std::string& out) const;

  // The names handed out, in registration order.
  const std::vector<UsedName>& usedNames() const { return usedNames_; }

 private:
  static constexpr uint32_t kNone = UINT32_MAX;

  // The two texts of a registered substitution.
  std::string_view fromText(const StepSubstitution& substitution) const {
    return std::string_view(substitutionTexts_)
        .substr(substitution.fromStart, substitution.fromSize);
  }
  std::string_view toText(const StepSubstitution& substitution) const {
    return std::string_view(substitutionTexts_).substr(substitution.toStart, substitution.toSize);
  }

  // A slot of the open-addressing index of the used names: the entry's
  // position plus one (0 for an empty slot) and its hash.
  struct Slot {
    uint32_t entry = 0;
    uint32_t hash = 0;
  };
  // The substitutions of one step, as a chain through `nextInStep_`.
  struct StepChain {
    uint32_t first = kNone;
    uint32_t last = kNone;
  };

  // The slot that holds `name`, or the empty slot where it would go.
  size_t findSlot(std::string_view name, uint32_t hash) const;
  void addUsedName(std::string_view name, uint32_t hash, size_t slot);
  void growIndex();
  // Rebuilds the index with `size` slots, a power of two.
  void rebuildIndex(size_t size);

  std::vector<UsedName> usedNames_;
  std::vector<Slot> slots_;  // a power of two long, at most half full
  std::vector<StepSubstitution> substitutions_;
  std::string substitutionTexts_;  // the texts of the substitutions, one after another
  std::vector<StepChain> steps_;   // per step number
};

}  // namespace CCodeGenerator
