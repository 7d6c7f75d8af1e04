// Memory for the buffers of a run that grow with its task: the kernel is
// asked to back them with huge pages (frontend/huge_pages.h), so that a task
// of a million steps takes some hundreds of page faults for them instead of
// some hundreds of thousands.  New memory is advised before anything is
// written to it; the advice changes no byte.
#pragma once

#include <cstddef>
#include <iterator>
#include <memory_resource>
#include <string>
#include <utility>
#include <vector>

#include "frontend/huge_pages.h"

namespace CCodeGenerator {

// Gives `vector` room for `count` elements, its new memory advised; the
// elements are moved over as by reserve.
template <typename T>
void reserveLarge(std::vector<T>& vector, size_t count) {
  if (count <= vector.capacity()) {
    return;
  }
  std::vector<T> larger;
  larger.reserve(count);
  adviseHugePages(larger.data(), larger.capacity() * sizeof(T));
  std::move(vector.begin(), vector.end(), std::back_inserter(larger));
  vector.swap(larger);
}

// The same for text.
inline void reserveLarge(std::string& text, size_t count) {
  if (count <= text.capacity()) {
    return;
  }
  std::string larger;
  larger.reserve(count);
  adviseHugePages(larger.data(), larger.capacity());
  larger += text;
  text.swap(larger);
}

// Room for one more element, growing geometrically as push_back would.
template <typename T>
void roomForOneMore(std::vector<T>& vector) {
  if (vector.size() == vector.capacity()) {
    reserveLarge(vector, vector.capacity() < 32 ? 64 : vector.capacity() * 2);
  }
}

// The memory a run's arenas take their blocks from: the standard allocator,
// the large blocks advised.  It holds nothing of any run.
class LargeBlockMemory final : public std::pmr::memory_resource {
 public:
  static LargeBlockMemory& instance() {
    static LargeBlockMemory memory;
    return memory;
  }

 private:
  void* do_allocate(size_t bytes, size_t alignment) override {
    void* block = std::pmr::new_delete_resource()->allocate(bytes, alignment);
    adviseHugePages(block, bytes);
    return block;
  }
  void do_deallocate(void* block, size_t bytes, size_t alignment) override {
    std::pmr::new_delete_resource()->deallocate(block, bytes, alignment);
  }
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
    return this == &other;
  }
};

}  // namespace CCodeGenerator
