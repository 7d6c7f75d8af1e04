// Opening the files a run reads: only a regular file (or a link to one) is
// read, so that a FIFO, a device or a folder is refused at once instead of
// blocking the run or feeding it without end, and a file above the size
// limit is refused before a byte of it is read.
#pragma once

#include <cstdint>
#include <string>

namespace CCodeGenerator {

// The largest template, lookup table or task file a run reads: 1 GiB.
inline constexpr uint64_t kMaxInputFileSize = uint64_t(1) << 30;

// Why a path is not a regular file, in words that follow "cannot read X: "
// or "cannot write X: " ("it is a FIFO, not a regular file"); empty for a
// regular file and for a folder, which errno's EISDIR already names.
std::string notRegularFileReason(unsigned mode);

// "it is larger than 1 GiB, the limit of a file that is read (1073741825 bytes)".
std::string tooLargeReason(uint64_t size);

// An open regular file, closed when the object goes.
class RegularFile {
 public:
  // Opens `path` for reading without waiting for a writer (a FIFO's open
  // would wait) and checks what it opened.  On failure the object holds no
  // file, error() is the errno value (EISDIR for a folder, EFBIG for a file
  // above `sizeLimit`, EINVAL for another kind of file) and reason() says
  // why in words: strerror's text, or one of the reasons above.
  RegularFile(const std::string& path, uint64_t sizeLimit = kMaxInputFileSize);
  ~RegularFile();
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;

  bool isOpen() const { return descriptor_ >= 0; }
  int descriptor() const { return descriptor_; }
  uint64_t size() const { return size_; }
  int error() const { return error_; }
  const std::string& reason() const { return reason_; }

  // Reads the whole file into `out` (its size as fstat gave it, or less if
  // it shrank meanwhile); false, with error()
  // and reason() set, when a read fails.
  bool readAll(std::string& out);

 private:
  void fail(int error, std::string reason);

  int descriptor_ = -1;
  uint64_t size_ = 0;
  int error_ = 0;
  std::string reason_;
};

}  // namespace CCodeGenerator
