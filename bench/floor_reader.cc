// The floor of reading a task file: a hand-written reader of the chain
// task's shape (bench/inputs.h), as small as a reader can be, that keeps per
// step what the generator needs (its template and function by number, its
// value, the step it is linked from) and checks only what it must to walk
// the text.  It prints the time it took; the program's own task reader is
// measured against it (docs/performance.md).
//   orvek-bench-floor-reader TASK_FILE
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Step {
  uint32_t templateFile = 0;
  uint32_t function = 0;
  double gain = 0;
  uint32_t fromStep = UINT32_MAX;
};

class Reader {
 public:
  explicit Reader(const char* text) : at_(text) {}

  std::vector<Step> read() {
    expect('{');
    do {
      const std::string_view key = string();
      expect(':');
      if (key == "steps") {
        expect('[');
        do {
          steps_.push_back(step());
        } while (next(',', ']'));
      } else {
        skip();
      }
    } while (next(',', '}'));
    return std::move(steps_);
  }

 private:
  Step step() {
    Step result;
    expect('{');
    do {
      const std::string_view key = string();
      expect(':');
      if (key == "template") {
        result.templateFile = intern(string());
      } else if (key == "function") {
        result.function = intern(string());
      } else if (key == "values") {
        expect('{');
        do {
          string();
          expect(':');
          result.gain = number();
        } while (next(',', '}'));
      } else if (key == "links") {
        expect('[');
        do {
          expect('{');
          do {
            const std::string_view member = string();
            expect(':');
            if (member == "fromStep") {
              result.fromStep = static_cast<uint32_t>(number());
            } else {
              string();
            }
          } while (next(',', '}'));
        } while (next(',', ']'));
      } else {
        skip();
      }
    } while (next(',', '}'));
    return result;
  }

  void space() {
    while (*at_ == ' ' || *at_ == '\n' || *at_ == '\t' || *at_ == '\r')
      ++at_;
  }
  void expect(char c) {
    space();
    if (*at_ != c)
      throw std::runtime_error("unexpected text");
    ++at_;
  }
  bool next(char more, char close) {
    space();
    if (*at_ == more) {
      ++at_;
      return true;
    }
    expect(close);
    return false;
  }
  std::string_view string() {
    expect('"');
    const char* const start = at_;
    while (*at_ != '"')
      ++at_;
    return std::string_view(start, static_cast<size_t>(at_++ - start));
  }
  double number() {
    space();
    double value = 0;
    const std::from_chars_result result = std::from_chars(at_, at_ + 32, value);
    at_ = result.ptr;
    return value;
  }
  void skip() {
    space();
    int depth = 0;
    do {
      if (*at_ == '"') {
        string();
        continue;
      }
      depth += *at_ == '{' || *at_ == '[';
      depth -= *at_ == '}' || *at_ == ']';
      ++at_;
      space();
    } while (depth > 0 || (*at_ != ',' && *at_ != '}' && *at_ != ']'));
  }
  uint32_t intern(std::string_view text) {
    for (uint32_t i = 0; i < texts_.size(); ++i) {
      if (texts_[i] == text)
        return i;
    }
    texts_.push_back(text);
    return static_cast<uint32_t>(texts_.size() - 1);
  }

  const char* at_;
  std::vector<Step> steps_;
  std::vector<std::string_view> texts_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: orvek-bench-floor-reader TASK_FILE\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  const int file = open(argv[1], O_RDONLY);
  struct stat status {};
  if (file < 0 || fstat(file, &status) != 0 || status.st_size == 0) {
    std::perror(argv[1]);
    return 1;
  }
  // One zero page past the text ends every scan.
  const size_t size = static_cast<size_t>(status.st_size);
  const size_t pageSize = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t mappingSize = (size / pageSize + 2) * pageSize;
  void* const region = mmap(nullptr, mappingSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (region == MAP_FAILED || mmap(region, size, PROT_READ, MAP_PRIVATE | MAP_FIXED | MAP_POPULATE,
                                   file, 0) == MAP_FAILED) {
    std::perror(argv[1]);
    return 1;
  }
  try {
    const std::vector<Step> steps = Reader(static_cast<const char*>(region)).read();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%zu steps in %.3f s (%.0f MB/s)\n", steps.size(), seconds,
                static_cast<double>(size) / seconds / 1e6);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.what());
    return 1;
  }
  return 0;
}
