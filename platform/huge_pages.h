// A hint for the large buffers of a template's parse (its text and its
// tokens): on Linux the kernel may back them with 2 MiB pages, so that a
// 10 MB template takes some tens of page faults instead of some tens of
// thousands.  Only whole 2 MiB pages inside the buffer are advised; the hint
// changes no byte, and a kernel that ignores it costs nothing.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>

namespace CCodeGenerator {

inline void adviseHugePages(const void* data, size_t bytes) {
  constexpr uintptr_t kHugePage = uintptr_t(2) << 20;
  const auto start = reinterpret_cast<uintptr_t>(data);
  const uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t last = (start + bytes) & ~(kHugePage - 1);
  if (last > first)
    ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace CCodeGenerator
