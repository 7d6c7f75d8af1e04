// What the fuzz targets that run whole commands share: a scratch folder that
// holds every template, header and lookup table that the seed tasks name, so
// that a task finds its template whatever seed it grew from; the options a
// fuzzed input asks for in a trailer of words; and quiet standard streams.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace orvek_fuzz {

// A folder of its own, in memory where the machine has /dev/shm (the runs
// replace files, and flushing them to a disk would slow every input),
// removed at exit.
class ScratchFolder {
 public:
  ScratchFolder() {
    const std::filesystem::path base = std::filesystem::exists("/dev/shm")
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    std::string pattern = (base / "orvek_fuzz_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
      std::abort();
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  void write(const std::string& name, std::string_view bytes) const {
    std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

 private:
  std::string path_;
};

// The folders whose templates, headers and tables the seed tasks name, the
// first of a name winning.
inline void copyTemplates(const ScratchFolder& folder) {
  const std::string root = ORVEK_SOURCE_DIR;
  for (const char* source :
       {"examples/daq", "examples", "testdata/host/task_check", "testdata/host/generate",
        "testdata/host/task_names", "testdata/examples", "docs/examples", "testdata/host"}) {
    for (const auto& entry : std::filesystem::directory_iterator(root + "/" + source)) {
      const std::string extension = entry.path().extension().string();
      if (!entry.is_regular_file() ||
          (extension != ".c" && extension != ".h" && extension != ".lut"))
        continue;
      const std::filesystem::path target = folder.file(entry.path().filename().string());
      if (!std::filesystem::exists(target))
        std::filesystem::copy_file(entry.path(), target);
    }
  }
}

// An input: text, and after its last "\n#" the words that choose options
// ("check diff lf").  Seeds without a trailer take no options; the
// dictionaries hold the words.
struct Input {
  std::string text;
  std::vector<std::string> words;

  Input(const uint8_t* data, size_t size) : text(reinterpret_cast<const char*>(data), size) {
    const size_t trailer = text.rfind("\n#");
    if (trailer == std::string::npos)
      return;
    std::istringstream list(text.substr(trailer + 2));
    for (std::string word; list >> word;)
      words.push_back(word);
    text.resize(trailer + 1);
  }
  bool has(std::string_view word) const {
    for (const std::string& each : words) {
      if (each == word)
        return true;
    }
    return false;
  }
};

// Standard output and error go nowhere while a target runs: what they print
// is not looked at, and printing it would slow every input.
class QuietStreams {
 public:
  QuietStreams() : out_(std::cout.rdbuf(&null_)), err_(std::cerr.rdbuf(&null_)) {
    std::fflush(stdout);
    savedStdout_ = ::dup(STDOUT_FILENO);
    const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ::dup2(nowhere, STDOUT_FILENO);
    ::close(nowhere);
  }
  ~QuietStreams() {
    std::cout.rdbuf(out_);
    std::cerr.rdbuf(err_);
    std::fflush(stdout);
    ::dup2(savedStdout_, STDOUT_FILENO);
    ::close(savedStdout_);
  }
  QuietStreams(const QuietStreams&) = delete;
  QuietStreams& operator=(const QuietStreams&) = delete;

 private:
  class NullBuffer : public std::streambuf {
   protected:
    int overflow(int c) override { return c == EOF ? 0 : c; }
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
  };
  NullBuffer null_;
  std::streambuf* out_;
  std::streambuf* err_;
  int savedStdout_ = -1;
};

}  // namespace orvek_fuzz
