#include "model/unique_names.h"

#include <charconv>
#include <cstring>

#include <algorithm>

#include "model/ascii_folded_hash.h"
#include "model/large_buffers.h"

namespace CCodeGenerator {
namespace {

// The index's hash of a name: AsciiFoldedHash folded to 32 bits.
uint32_t foldedHash(std::string_view name) {
  const size_t hash = AsciiFoldedHash()(name);
  // Mixes the upper half in rather than dropping it, so that it also influences the slot, which is
  // picked from the low bits.
  return static_cast<uint32_t>(hash ^ (hash >> 32));
}

}  // namespace

// Linear probing: returns the slot holding the name, or the free slot where it belongs; callers
// tell them apart by entry == 0. The index must not be empty and must have a free slot, or the
// search for an absent name would not end.
size_t UniqueNames::findSlot(std::string_view name, uint32_t hash) const {
  // Works as a mask because sizes start at 64 and double: with 64 slots, hash 130 starts at slot
  // 2, and a probe past slot 63 wraps to 0.
  const size_t mask = slots_.size() - 1;
  for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const Slot& candidate = slots_[slot];
    if (candidate.entry == 0 || (candidate.hash == hash &&
                                 AsciiFoldedEqual()(usedNames_[candidate.entry - 1].name, name))) {
      return slot;
    }
  }
}

void UniqueNames::growIndex() {
  rebuildIndex(slots_.empty() ? 64 : slots_.size() * 2);
}

void UniqueNames::rebuildIndex(size_t size) {
  std::vector<Slot> old = std::move(slots_);
  slots_ = std::vector<Slot>();
  reserveLarge(slots_, size);
  slots_.resize(size);
  const size_t mask = slots_.size() - 1;
  for (const Slot& entry : old) {
    if (entry.entry == 0) {
      continue;
    }
    // The stored hash spares rehashing the name, and no names are compared since the old entries
    // were already distinct.
    size_t slot = entry.hash & mask;
    while (slots_[slot].entry != 0) {
      slot = (slot + 1) & mask;
    }
    slots_[slot] = entry;
  }
}

// `slot` must be the free slot findSlot gave for this name, with nothing inserted since. It is
// stale afterwards, as growing the index moves entries.
void UniqueNames::addUsedName(std::string_view name, uint32_t hash, size_t slot) {
  roomForOneMore(usedNames_);
  usedNames_.emplace_back().name = name;
  // The size after adding is the position plus one, which leaves 0 to mean a free slot.
  slots_[slot] = Slot{static_cast<uint32_t>(usedNames_.size()), hash};
  if (usedNames_.size() * 2 > slots_.size()) {
    growIndex();
  }
}

// A free name is returned unchanged. Otherwise a number is added to the spelling stored first:
// with nextSuffix at 1 and "x1" taken, "x" yields "x2" and leaves the counter at 3.
void UniqueNames::makeUniqueName(std::string_view name, std::string& out) {
  if (slots_.empty()) {
    growIndex();
  }
  const uint32_t hash = foldedHash(name);
  const size_t slot = findSlot(name, hash);
  if (slots_[slot].entry == 0) {
    out = name;
    addUsedName(name, hash, slot);
    return;
  }
  // A suffixed name may already be taken, for example by a template variable
  // literally called "x1" or by an earlier produced name: skip it, so that no
  // two variables of the generated function share a name.  Every skip moves
  // the suffix on for good, so the skipping costs no more than the names
  // handed out.
  const size_t entry = slots_[slot].entry - 1;
  uint32_t candidateHash = 0;
  size_t candidateSlot = 0;
  do {
    UsedName& used = usedNames_[entry];
    // A 32-bit number has at most ten digits, so the conversion cannot run out of room.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, used.nextSuffix).ptr;
    const auto suffixSize = static_cast<size_t>(end - digits);
    // Written in one go when the name is short, as most are.
    char candidate[64];
    if (used.name.size() + suffixSize <= sizeof candidate) {
      std::memcpy(candidate, used.name.data(), used.name.size());
      std::memcpy(candidate + used.name.size(), digits, suffixSize);
      out.assign(candidate, used.name.size() + suffixSize);
    } else {
      out.assign(used.name);
      out.append(digits, end);
    }
    ++used.nextSuffix;
    candidateHash = foldedHash(out);
    candidateSlot = findSlot(out, candidateHash);
  } while (slots_[candidateSlot].entry != 0);
  // The produced name becomes a used name with a suffix counter of its own. The slot is still
  // valid because the loop only searched.
  addUsedName(out, candidateHash, candidateSlot);
}

// Blocks a name without producing one: a later makeUniqueName for it gets a suffix. Reserving a
// taken name changes nothing.
void UniqueNames::reserveName(const std::string& name) {
  if (slots_.empty()) {
    growIndex();
  }
  const uint32_t hash = foldedHash(name);
  const size_t slot = findSlot(name, hash);
  if (slots_[slot].entry == 0) {
    addUsedName(name, hash, slot);
  }
}

}  // namespace CCodeGenerator
