// The names handed out for the variables of the generated function.
//
// One object belongs to one plan of a generation and is shared by all its
// steps; nothing in it is seen by any other.  Names are found through a hash
// index, so a plan costs time in proportion to what it names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>


namespace CCodeGenerator {

struct UsedName {
  std::string name;         // as first registered, in that case
  uint32_t nextSuffix = 1;  // the suffix tried next for a repeat of `name`
};

class UniqueNames {
 public:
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


 private:
  // A slot of the open-addressing index of the used names: the entry's
  // position plus one (0 for an empty slot) and its hash.
  struct Slot {
    uint32_t entry = 0;
    uint32_t hash = 0;
  };

  // The slot that holds `name`, or the empty slot where it would go.
  size_t findSlot(std::string_view name, uint32_t hash) const;
  void addUsedName(std::string_view name, uint32_t hash, size_t slot);
  void growIndex();
  // Rebuilds the index with `size` slots, a power of two.
  void rebuildIndex(size_t size);

  std::vector<UsedName> usedNames_;
  std::vector<Slot> slots_;  // a power of two long, at most half full
};

}  // namespace CCodeGenerator
