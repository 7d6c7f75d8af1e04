// A scratch file that a fuzz target rewrites with each input, for the readers
// that take a path.  One per process; removed at exit.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace orvek_fuzz {

class ScratchFile {
 public:
  explicit ScratchFile(const char* suffix) {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvek_fuzz_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
      std::abort();
    folder_ = pattern;
    path_ = folder_ + "/input" + suffix;
  }
  ~ScratchFile() { std::filesystem::remove_all(folder_); }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  const std::string& folder() const { return folder_; }
  const std::string& path() const { return path_; }

  // Replaces the file's bytes with the input's.
  void write(const uint8_t* data, size_t size) const {
    std::FILE* file = std::fopen(path_.c_str(), "wb");
    if (file == nullptr)
      std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size)
      std::abort();
    std::fclose(file);
  }

 private:
  std::string folder_;
  std::string path_;
};

}  // namespace orvek_fuzz
