#include "engine/shared_constructs.h"

#include <algorithm>

#include "engine/text_identifiers.h"

namespace CCodeGenerator {

namespace {

// Utility functions first, then #define lines, globals and typedefs, each in
// the template's order.  Template functions are never candidates.
std::vector<const CodeConstruct*> candidateConstructs(const Template& templateFile) {
  std::vector<const CodeConstruct*> candidates;
  candidates.insert(candidates.end(), templateFile.utilityFunctions().begin(),
                    templateFile.utilityFunctions().end());
  candidates.insert(candidates.end(), templateFile.defines().begin(), templateFile.defines().end());
  candidates.insert(candidates.end(), templateFile.globalVarDecls().begin(),
                    templateFile.globalVarDecls().end());
  candidates.insert(candidates.end(), templateFile.typedefs().begin(),
                    templateFile.typedefs().end());
  return candidates;
}

}  // namespace

void collectSharedConstructs(const Template& templateFile,
                             const std::vector<const TemplateFunction*>& roots,
                             const WrittenNames& written,
                             std::vector<const CodeConstruct*>& functions,
                             std::vector<const CodeConstruct*>& others) {
  functions.clear();
  others.clear();
  // A reached construct leaves the candidates, so it is reached only once,
  // by the first construct that names it.  The candidates are indexed by
  // name, so each identifier costs one look-up whatever their number.
  ReferenceCandidates candidates(candidateConstructs(templateFile));
  const auto referencesOf = [&](const std::vector<const CodeConstruct*>& work) {
    std::vector<const CodeConstruct*> found;
    for (const CodeConstruct* construct : work) {
      if (candidates.empty())
        break;
      construct->collectReferences(candidates, found);
    }
    return found;
  };

  // Breadth first: what the roots name, then what that names, and so on.
  // The generated function itself is a root: what it writes besides the
  // template functions' text counts, and so do the error directives (the
  // error macro may reach the label through another macro) and the
  // prologue, which the file keeps whole.
  std::vector<const CodeConstruct*> found =
      referencesOf(std::vector<const CodeConstruct*>(roots.begin(), roots.end()));
  for (const Directive* directive : written.directives())
    collectTokenReferences(directive->valueTokens, candidates, found);
  const auto collectFromText = [&](std::string_view text) {
    anyIdentifier(text, [&](std::string_view name) {
      if (const CodeConstruct* construct = candidates.take(name))
        found.push_back(construct);
      return candidates.empty();
    });
  };
  for (const Parameter* parameter : written.types())
    collectFromText(parameter->typeText);
  for (const std::string& name : written.tableNames())
    collectFromText(name);
  for (const char* key :
       {DirectiveKey::kErrorType, DirectiveKey::kErrorMacro, DirectiveKey::kErrorInit}) {
    if (const Directive* directive = templateFile.directive(key))
      collectTokenReferences(directive->valueTokens, candidates, found);
  }
  for (const auto& [first, end] : templateFile.prologuePieces()) {
    collectTokenReferences(templateFile.tokens().subspan(first, end - first), candidates, found);
  }
  while (!found.empty()) {
    for (const CodeConstruct* construct : found) {
      if (dynamic_cast<const Function*>(construct) != nullptr) {
        functions.push_back(construct);
      } else {
        others.push_back(construct);
      }
    }
    found = referencesOf(found);
  }
}

void sortBySourcePosition(std::vector<const CodeConstruct*>& constructs) {
  std::stable_sort(constructs.begin(), constructs.end(),
                   [](const CodeConstruct* a, const CodeConstruct* b) {
                     int lineA = 0, columnA = 0, lineB = 0, columnB = 0;
                     a->getPosition(lineA, columnA);
                     b->getPosition(lineB, columnB);
                     return lineA < lineB || (lineA == lineB && columnA < columnB);
                   });
}

}  // namespace CCodeGenerator
