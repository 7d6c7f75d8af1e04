// Memory for the buffers of a run that grow with its task: the kernel is
// asked to back them with huge pages (platform/huge_pages.h), so that a task
// of a million steps takes some hundreds of page faults for them instead of
// some hundreds of thousands.  New memory is advised before anything is
// written to it; the advice changes no byte.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory_resource>
#include <string>
#include <utility>
#include <vector>

#include "platform/huge_pages.h"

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

// Memory handed out in order and released all at once with the arena, in
// blocks from LargeBlockMemory that double in size: for the many small parts
// of a run that live as long as it does.  Giving back a part is a no-op.
class Arena final : public std::pmr::memory_resource {
 public:
  Arena() = default;
  ~Arena() override { release(); }
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  // `bytes` bytes aligned to `alignment` (a power of two).
  void* allocateBytes(size_t bytes, size_t alignment) {
    const uintptr_t place = (current_ + (alignment - 1)) & ~(uintptr_t(alignment) - 1);
    if (current_ != 0 && place + bytes <= end_) {
      current_ = place + bytes;
      return reinterpret_cast<void*>(place);
    }
    return allocateInNewBlock(bytes, alignment);
  }

  // Gives every block back.
  void release() {
    while (blocks_ != nullptr) {
      Block* const next = blocks_->next;
      LargeBlockMemory::instance().deallocate(blocks_, blocks_->size, alignof(Block));
      blocks_ = next;
    }
    current_ = end_ = 0;
  }

 private:
  struct Block {
    Block* next;
    size_t size;  // of the whole block, this header included
  };

  void* allocateInNewBlock(size_t bytes, size_t alignment) {
    const size_t needed = sizeof(Block) + bytes + alignment;
    nextBlockSize_ = std::max(nextBlockSize_ * 2, needed);
    void* memory = LargeBlockMemory::instance().allocate(nextBlockSize_, alignof(Block));
    auto* block = static_cast<Block*>(memory);
    block->next = blocks_;
    block->size = nextBlockSize_;
    blocks_ = block;
    current_ = reinterpret_cast<uintptr_t>(block + 1);
    end_ = reinterpret_cast<uintptr_t>(block) + nextBlockSize_;
    return allocateBytes(bytes, alignment);
  }

  void* do_allocate(size_t bytes, size_t alignment) override {
    return allocateBytes(bytes, alignment);
  }
  void do_deallocate(void*, size_t, size_t) override {}
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
    return this == &other;
  }

  uintptr_t current_ = 0;
  uintptr_t end_ = 0;
  Block* blocks_ = nullptr;
  size_t nextBlockSize_ = 512;
};

}  // namespace CCodeGenerator
