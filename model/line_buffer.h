// Short pieces of text gathered in a buffer of their own and appended to a
// string in one go.  A line of generated code is made of many short pieces
// (names, separators, literals), and each append to a string costs a call
// and a copy of its own; here a piece costs a few moves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace CCodeGenerator {

class LineBuffer {
 public:
  explicit LineBuffer(std::string& out) : out_(out) {}
  LineBuffer(const LineBuffer&) = delete;
  LineBuffer& operator=(const LineBuffer&) = delete;

  void add(std::string_view piece) {
    if (piece.size() > kSize - used_) {
      flush();
      if (piece.size() > kSize) {
        out_ += piece;
        return;
      }
    }
    copy(buffer_ + used_, piece.data(), piece.size());
    used_ += piece.size();
  }
  void add(char c) {
    if (used_ == kSize) {
      flush();
    }
    buffer_[used_++] = c;
  }
  void add(size_t count, char c) {
    while (count > 0) {
      if (used_ == kSize) {
        flush();
      }
      const size_t n = count < kSize - used_ ? count : kSize - used_;
      std::memset(buffer_ + used_, c, n);
      used_ += n;
      count -= n;
    }
  }
  // Appends what was gathered to the string; the buffer is empty after.
  // Nothing reaches the string before: the owner must flush at the end.
  void flush() {
    if (used_ > 0) {
      out_.append(buffer_, used_);
      used_ = 0;
    }
  }

 private:
  static constexpr size_t kSize = 256;

  // A copy of up to 16 bytes in a few moves that read and write only the
  // bytes of the piece; longer ones are left to memcpy.
  static void copy(char* to, const char* from, size_t size) {
    if (size >= 8 && size <= 16) {
      uint64_t head;
      uint64_t tail;
      std::memcpy(&head, from, 8);
      std::memcpy(&tail, from + size - 8, 8);
      std::memcpy(to, &head, 8);
      std::memcpy(to + size - 8, &tail, 8);
    } else if (size >= 4 && size < 8) {
      uint32_t head;
      uint32_t tail;
      std::memcpy(&head, from, 4);
      std::memcpy(&tail, from + size - 4, 4);
      std::memcpy(to, &head, 4);
      std::memcpy(to + size - 4, &tail, 4);
    } else if (size > 0 && size < 4) {
      to[0] = from[0];
      to[size / 2] = from[size / 2];
      to[size - 1] = from[size - 1];
    } else if (size > 16) {
      std::memcpy(to, from, size);
    }
  }

  std::string& out_;
  size_t used_ = 0;
  char buffer_[kSize];
};

}  // namespace CCodeGenerator
