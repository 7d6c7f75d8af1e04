// Memory for the buffers of a run that grow with its task, and an arena for
// its many small parts.  The memory is the standard allocator's, in the
// kernel's ordinary pages: huge pages cost more to fault in on a first run
// (the kernel zeroes, and may first have to compact, 2 MiB at a time) than
// they save in page faults (docs/performance.md); a user who wants them
// for large tasks asks glibc's allocator for them (GLIBC_TUNABLES).
#pragma once

#include <sys/mman.h>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <new>
#include <string>
#include <vector>

namespace CCodeGenerator {

// Gives `vector` room for `count` elements.
template <typename T>
void reserveLarge(std::vector<T>& vector, size_t count) {
  vector.reserve(count);
}

// The same for text.
inline void reserveLarge(std::string& text, size_t count) {
  text.reserve(count);
}

// Faults in the whole pages of [begin, end) in one call rather than one
// fault per page as they are first written; only worth it for a megabyte
// or more, and only for memory that will be written all the same.  Kernels
// that cannot do it leave the pages to be faulted in as usual.
inline void faultInForWriting(const void* begin, const void* end) {
  constexpr uintptr_t kPage = 4096;
  const uintptr_t from = (reinterpret_cast<uintptr_t>(begin) + kPage - 1) & ~(kPage - 1);
  const uintptr_t to = reinterpret_cast<uintptr_t>(end) & ~(kPage - 1);
  if (to > from && to - from >= (uintptr_t{1} << 20))
    madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
}

// Room for exactly `count` elements that the caller writes next, all of
// them, with their memory faulted in at once.
template <typename T>
void reserveToFill(std::vector<T>& vector, size_t count) {
  vector.reserve(count);
  faultInForWriting(vector.data() + vector.size(), vector.data() + vector.capacity());
}

// The same for text.
inline void reserveToFill(std::string& text, size_t count) {
  text.reserve(count);
  faultInForWriting(text.data() + text.size(), text.data() + text.capacity());
}

// Room for one more element, growing geometrically as push_back would.
template <typename T>
void roomForOneMore(std::vector<T>& vector) {
  if (vector.size() == vector.capacity()) {
    reserveLarge(vector, vector.capacity() < 32 ? 64 : vector.capacity() * 2);
  }
}

// Memory handed out in order and released all at once with the arena, in
// blocks of the standard allocator that double in size: for the many small
// parts of a run that live as long as it does.  Giving back a part is a
// no-op.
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
      ::operator delete(blocks_);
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
    void* memory = ::operator new(nextBlockSize_);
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
