// The names handed out for the variables of the generated function and the
// per-step record of which template identifier was given which name.
//
// Both registries are module-wide: they belong to the generation in progress,
// are shared by all its steps and must be emptied with clearRegistries() when
// the generation ends. Only one generation may run at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/identifier_substitution.h"

namespace CCodeGenerator {

struct UsedName {
  std::string name;         // as first registered, in that case
  uint32_t nextSuffix = 1;  // the suffix tried next for a repeat of `name`
};

struct StepSubstitution {
  std::string from;  // the identifier in the template
  unsigned stepIndex = 0;
  std::string to;  // the name used in that step
};

// A name for a new variable that no earlier call handed out (ignoring ASCII
// case): `name` itself the first time, otherwise the first-registered spelling
// followed by the next free decimal suffix. Every name produced is registered.
void makeUniqueName(const std::string& name, std::string& out);

// Enters `name` as handed out, unless a name equal to it ignoring ASCII case
// already is, so that later variables of that name get a suffix.
void reserveName(const std::string& name);

// Records that `from` is written `to` in step `stepIndex`; an empty `to` is
// not recorded.
void registerSubstitution(const std::string& from, unsigned stepIndex, const std::string& to);

// Appends the substitutions of step `stepIndex` to `out`, in registration order.
void getStepSubstitutions(unsigned stepIndex, SubstitutionList& out);

// The last registered replacement of `name` (ignoring ASCII case) in step
// `stepIndex`, or `name` itself when there is none.
void lookupSubstitutedName(const std::string& name, unsigned stepIndex, std::string& out);

// Empties both registries.
void clearRegistries();

// Read-only views of the registries, for diagnostics and tests.
const std::vector<UsedName>& usedNames();
const std::vector<StepSubstitution>& stepSubstitutions();

}  // namespace CCodeGenerator
