// A vector of owned raw pointers that deletes what it still holds, for the
// construct lists whose classes keep plain pointer vectors.
#pragma once

#include <utility>
#include <vector>

namespace CCodeGenerator {

template <typename T>
class OwnedPointers {
 public:
  OwnedPointers() = default;
  ~OwnedPointers() {
    for (T* item : items)
      delete item;
  }
  OwnedPointers(const OwnedPointers&) = delete;
  OwnedPointers& operator=(const OwnedPointers&) = delete;

  // Hands the pointers to a new owner.
  std::vector<T*> release() { return std::exchange(items, {}); }

  std::vector<T*> items;
};

}  // namespace CCodeGenerator
