// The dependency file that `generate --depfile` writes: one rule in the form
// compilers write with -MD, which Make, Ninja and CMake's DEPFILE read, so
// that a build generates the code again exactly when an input changes.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace OrvekHost {

// A path that a Make rule cannot hold: one with a line feed or a carriage
// return, or one that ends in a backslash.  The message names it.
class DependencyFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// `path` as one word of a Make rule: a space or tab is preceded by a
// backslash, and the backslashes just before it are doubled; '#' becomes
// "\#" and '$' becomes "$$"; every other byte stays.
std::string makeEscaped(std::string_view path);

// "TARGET TARGET: PREREQUISITE PREREQUISITE\n", each path escaped.
std::string dependencyRule(const std::vector<std::string>& targets,
                           const std::vector<std::string>& prerequisites);

// What a generation reads, in that order: the task file, the template and
// its lookup table (the template's path with its last ".c" made ".lut"),
// when the table exists.  A missing file would make Make stop and Ninja run
// the generation on every build, and a folder standing in for it changes
// whenever anything is written there, so a table that does not exist is not
// named.  A template path without ".c" has no table.
std::vector<std::string> generationInputs(const std::string& taskPath,
                                          const std::string& templatePath);

// Writes the dependency file at `path`: the rule that makes the file itself
// depend on `inputs`, "PATH: INPUT INPUT\n".  The file is replaced whole and
// its modification time is set to now even when its content stays, so that
// as the rule's own output it is newer than every input after each run,
// while the source and header keep their time when their text stays.
// Returns 0 or the errno value of what failed; DependencyFileError for a
// path that a rule cannot hold.
int writeDependencyFile(const std::string& path, const std::vector<std::string>& inputs);

}  // namespace OrvekHost
