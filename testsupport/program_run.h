// Support for tests that start programs: a scratch folder removed with its
// contents, a runner that starts a program with posix_spawn and captures what
// it prints, and the paths of the built program, module and framework library.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "testsupport/golden.h"

extern char** environ;

namespace orvek_testing {

// A fresh folder for one test, removed with everything in it afterwards.  Its
// path is empty when it could not be created.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = testing::TempDir() + "orvek_scratch_XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr)
      path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty())
      std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(file(name), std::ios::binary) << text;
  }
  // The names in the folder, sorted.
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
      found.push_back(entry.path().filename().string());
    }
    std::sort(found.begin(), found.end());
    return found;
  }

 private:
  std::string path_;
};

struct ProgramRun {
  int exitStatus = -1;  // -1 when the program did not exit normally
  std::string out;      // standard output, with standard error when they are merged
  std::string err;
};

struct RunOptions {
  // Added to the test's environment, "NAME=value".
  std::vector<std::string> extraEnvironment;
  // Leaves ORVEK_MODULE out of the test's environment, so that the program
  // looks for the module beside itself unless `extraEnvironment` names one.
  bool withoutModuleVariable = false;
  // Starts the program in a session of its own, without a controlling
  // terminal until it opens one.
  bool newSession = false;
  // Sends standard error to the same capture as standard output.
  bool mergeErrorIntoOut = false;
  // The program's working directory; the test's own when empty.
  std::string workingDirectory;
  // A terminal device opened read-write as standard input (in a new session
  // it becomes the controlling terminal); empty: /dev/null, read-only.
  std::string terminalDevice;
  // A file read as standard input instead, when there is no terminal device.
  std::string standardInputFile;
  // Waits for the started program and returns its wait status; empty:
  // waitpid.  A stand-in for a user can talk to the program while it runs.
  std::function<int(pid_t)> waitForExit;
};

// The test's environment, as `options` has it for the program.
inline std::vector<std::string> childEnvironment(const RunOptions& options) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!options.withoutModuleVariable || std::string(*entry).rfind("ORVEK_MODULE=", 0) != 0)
      entries.push_back(*entry);
  }
  entries.insert(entries.end(), options.extraEnvironment.begin(), options.extraEnvironment.end());
  return entries;
}

// The argv or envp of `words`: pointers into them, ended by a null pointer.
inline std::vector<char*> pointersTo(std::vector<std::string>& words) {
  std::vector<char*> pointers;
  for (std::string& word : words) {
    pointers.push_back(word.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

// Runs `program` (a path) with `arguments` and returns its exit status and
// what it printed.  Its output streams go to files in a folder of their own,
// so that nothing appears in the folders a test looks at.
inline ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                             const RunOptions& options = {}) {
  ProgramRun run;
  const ScratchFolder capture;
  if (capture.path().empty()) {
    ADD_FAILURE() << "cannot create a folder for the captured output";
    return run;
  }
  const std::string outPath = capture.file("out");
  const std::string errPath = capture.file("err");

  std::vector<std::string> words = {program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv = pointersTo(words);
  std::vector<std::string> environment = childEnvironment(options);
  std::vector<char*> envp = pointersTo(environment);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The file actions run after the new session is made, so the terminal
  // opened here becomes its controlling terminal.
  if (options.terminalDevice.empty())
    posix_spawn_file_actions_addopen(
        &actions, STDIN_FILENO,
        options.standardInputFile.empty() ? "/dev/null" : options.standardInputFile.c_str(),
        O_RDONLY, 0);
  else
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, options.terminalDevice.c_str(), O_RDWR,
                                     0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (options.mergeErrorIntoOut)
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  else
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (!options.workingDirectory.empty())
    posix_spawn_file_actions_addchdir_np(&actions, options.workingDirectory.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (options.newSession)
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  const int spawnError =
      posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (spawnError != 0) {
    ADD_FAILURE() << "cannot start " << program << ": "
                  << std::generic_category().message(spawnError);
    return run;
  }

  int status = 0;
  bool waited = true;
  if (options.waitForExit)
    status = options.waitForExit(pid);
  else
    waited = waitpid(pid, &status, 0) == pid;
  if (waited && WIFEXITED(status))
    run.exitStatus = WEXITSTATUS(status);
  run.out = readBytes(outPath);
  if (!options.mergeErrorIntoOut)
    run.err = readBytes(errPath);
  return run;
}

// The program `name` (`cc`, `gdb`) on the search path, or empty when there
// is none.
inline std::string findOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "";
  size_t start = 0;
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos)
      end = folders.size();
    const std::string folder = folders.substr(start, end - start);
    const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0)
      return candidate;
    start = end + 1;
  }
  return "";
}

// The folder part of `path`, without the last slash.
inline std::string folderOf(const std::string& path) {
  return path.substr(0, path.rfind('/'));
}

// The module the build made; it sits beside orvek-codegen.
inline std::string builtModulePath() {
#ifdef ORVEK_MODULE_PATH
  return ORVEK_MODULE_PATH;
#else
  return folderOf(ORVEK_CODEGEN_PATH) + "/OrvekCodeGen.hbw";
#endif
}

// The framework library the build made; it sits beside the module.
inline std::string builtTaskLibraryPath() {
#ifdef ORVEK_HBWTASK_PATH
  return ORVEK_HBWTASK_PATH;
#else
  return folderOf(builtModulePath()) + "/libhbwTask.so";
#endif
}

}  // namespace orvek_testing
