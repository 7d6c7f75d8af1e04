#include "host/commands/svg_rendering.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "engine/file_replacement.h"

extern char** environ;

namespace OrvekHost {
namespace {

// A file descriptor closed when the object goes.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { reset(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  void reset(int fd = -1) {
    if (fd_ >= 0)
      close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

// The DOT text in a temporary file that goes with the object: dot reads it
// as its input file, so that neither program waits for the other.
class InputFile {
 public:
  explicit InputFile(const std::string& text) {
    const char* folder = std::getenv("TMPDIR");
    path_ = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") +
            "/orvek-graph-XXXXXX.dot";
    const Descriptor file(mkstemps(path_.data(), 4));
    if (file.get() < 0) {
      error_ = errno;
      path_.clear();
      return;
    }
    size_t written = 0;
    while (written < text.size()) {
      const ssize_t n = write(file.get(), text.data() + written, text.size() - written);
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0) {
        error_ = errno;
        return;
      }
      written += static_cast<size_t>(n);
    }
  }
  ~InputFile() {
    if (!path_.empty())
      unlink(path_.c_str());
  }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  const std::string& path() const { return path_; }
  int error() const { return error_; }

 private:
  std::string path_;
  int error_ = 0;
};

std::string systemError(int error) {
  return std::strerror(error);
}

}  // namespace

std::string findOnSearchPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return "";
}

SvgRendering renderSvg(const std::string& dotText, const std::string& svgPath) {
  const std::string program = findOnSearchPath(kDotProgram);
  if (program.empty()) {
    return {"cannot render '" + svgPath + "': Graphviz's dot is not on the search path; " +
            kDotInstallHint + ", or leave out --svg to print the DOT text"};
  }
  const InputFile input(dotText);
  if (input.path().empty() || input.error() != 0) {
    return {"cannot render '" + svgPath +
            "': cannot write a temporary file for dot: " + systemError(input.error())};
  }

  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0)
    return {"cannot render '" + svgPath + "': " + systemError(errno)};
  Descriptor readEnd(ends[0]);
  Descriptor writeEnd(ends[1]);

  std::vector<std::string> words = {program, "-Tsvg", input.path()};
  std::vector<char*> argv;
  for (std::string& word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), STDOUT_FILENO);
  pid_t pid = 0;
  const int spawnError =
      posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  writeEnd.reset();
  if (spawnError != 0)
    return {"cannot render '" + svgPath + "': cannot start " + program + ": " +
            systemError(spawnError)};

  std::string svg;
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(readEnd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    svg.append(buffer, static_cast<size_t>(n));
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    const std::string how = WIFEXITED(status)
                                ? "exited with status " + std::to_string(WEXITSTATUS(status))
                                : std::string("was stopped by a signal");
    return {"cannot render '" + svgPath + "': " + program + " " + how};
  }
  const int writeError = CCodeGenerator::replaceFileContents(svgPath, svg);
  if (writeError != 0)
    return {"cannot write '" + svgPath + "': " + systemError(writeError)};
  return {};
}

}  // namespace OrvekHost
