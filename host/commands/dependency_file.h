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
// its lookup table (the template's path with its last ".c" made ".lut").
// When the table does not exist its folder stands in for it: a file that is
// added changes the folder's modification time, so adding a table
// regenerates, while a missing file would make Make and Ninja run the
// generation on every build.  A template path without ".c" has no table.
std::vector<std::string> generationInputs(const std::string& taskPath,
                                          const std::string& templatePath);

}  // namespace OrvekHost
