// The constructs the used template functions reach, in the order they are
// written.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "model/template.h"

namespace CCodeGenerator {

// What the steps and the function's parameter list wrote that can name
// constructs of the template, besides the template functions' own written
// text: the texts of the directives written (INIT and DISCARD code,
// ARRAY_SIZE, INITIAL_VALUE), the parameters whose type a declaration wrote,
// and the lookup table's names passed for values.  A text that is not
// written names nothing.
class WrittenNames {
 public:
  // Each is kept once, in the order first written.  Steps write the same
  // few again and again: the last ones added are remembered, so that most
  // adds cost no look-up.
  void addDirective(const Directive* directive) {
    if (!recentlyAdded(directive))
      add(directive, directives_, seenDirectives_);
  }
  void addType(const Parameter* parameter) {
    if (!recentlyAdded(parameter))
      add(parameter, types_, seenTypes_);
  }
  void addTableName(const std::string& name) {
    if (seenTableNames_.insert(name).second)
      tableNames_.push_back(name);
  }

  const std::vector<const Directive*>& directives() const { return directives_; }
  const std::vector<const Parameter*>& types() const { return types_; }
  const std::vector<std::string>& tableNames() const { return tableNames_; }

 private:
  template <typename T>
  static void add(T item, std::vector<T>& items, std::unordered_set<T>& seen) {
    if (seen.insert(item).second)
      items.push_back(item);
  }
  // Whether `item` is in its slot of the recent ones; it is afterwards.
  bool recentlyAdded(const void* item) {
    const void*& slot = recent_[(reinterpret_cast<uintptr_t>(item) >> 4) % recent_.size()];
    if (slot == item)
      return true;
    slot = item;
    return false;
  }

  std::array<const void*, 32> recent_{};

  std::vector<const Directive*> directives_;
  std::vector<const Parameter*> types_;
  std::vector<std::string> tableNames_;
  std::unordered_set<const Directive*> seenDirectives_;
  std::unordered_set<const Parameter*> seenTypes_;
  std::unordered_set<std::string> seenTableNames_;
};

// What the used template functions `roots` and the generated function
// reach: what is written of the template functions (a called one's
// definition, an inline one's copied body), what the generated function
// writes besides (`written`), the prologue and the error directives, and
// what that names in turn.  Utility functions go to `functions`, the other
// constructs to `others`, in the order reached.
void collectSharedConstructs(const Template& templateFile,
                             const std::vector<const TemplateFunction*>& roots,
                             const WrittenNames& written,
                             std::vector<const CodeConstruct*>& functions,
                             std::vector<const CodeConstruct*>& others);

// Orders constructs by the line and column of their first token.
void sortBySourcePosition(std::vector<const CodeConstruct*>& constructs);

}  // namespace CCodeGenerator
