#include "model/unique_names.h"

#include "model/comparators.h"

namespace CCodeGenerator {

namespace {

std::vector<UsedName> usedNameRegistry;
std::vector<StepSubstitution> stepSubstitutionRegistry;

// Index of the first entry equal to `name` ignoring ASCII case, or the
// registry size when there is none.
size_t findUsedName(const std::string& name) {
  size_t index = 0;
  while (index < usedNameRegistry.size() &&
         !equalsIgnoringAsciiCase(usedNameRegistry[index].name, name)) {
    ++index;
  }
  return index;
}

}  // namespace

void makeUniqueName(const std::string& name, std::string& out) {
  const size_t entry = findUsedName(name);
  if (entry == usedNameRegistry.size()) {
    usedNameRegistry.push_back(UsedName{name, 1});
    out = name;
    return;
  }
  // A suffixed name may already be taken, for example by a template variable
  // literally called "x1" or by an earlier produced name: skip it, so that no
  // two variables of the generated function share a name.
  std::string candidate;
  do {
    UsedName& used = usedNameRegistry[entry];
    candidate = used.name + std::to_string(used.nextSuffix);
    ++used.nextSuffix;
  } while (findUsedName(candidate) != usedNameRegistry.size());
  usedNameRegistry.push_back(UsedName{candidate, 1});
  out = candidate;
}

void reserveName(const std::string& name) {
  if (findUsedName(name) == usedNameRegistry.size())
    usedNameRegistry.push_back(UsedName{name, 1});
}

void registerSubstitution(const std::string& from, unsigned stepIndex, const std::string& to) {
  if (to.empty()) {
    return;
  }
  stepSubstitutionRegistry.push_back(StepSubstitution{from, stepIndex, to});
}

void getStepSubstitutions(unsigned stepIndex, SubstitutionList& out) {
  for (const StepSubstitution& entry : stepSubstitutionRegistry) {
    if (entry.stepIndex == stepIndex) {
      out.push_back(IdentifierSubstitution{entry.from, entry.to});
    }
  }
}

void lookupSubstitutedName(const std::string& name, unsigned stepIndex, std::string& out) {
  const StepSubstitution* match = nullptr;
  for (const StepSubstitution& entry : stepSubstitutionRegistry) {
    if (entry.stepIndex == stepIndex && equalsIgnoringAsciiCase(entry.from, name)) {
      match = &entry;
    }
  }
  out = match != nullptr ? match->to : name;
}

void clearRegistries() {
  usedNameRegistry.clear();
  stepSubstitutionRegistry.clear();
}

const std::vector<UsedName>& usedNames() {
  return usedNameRegistry;
}

const std::vector<StepSubstitution>& stepSubstitutions() {
  return stepSubstitutionRegistry;
}

}  // namespace CCodeGenerator
