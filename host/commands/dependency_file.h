// The dependency file that `generate --depfile` writes: one rule in the form
// compilers write with -MD, which Make, Ninja and CMake's DEPFILE read, so
// that a build generates the code again exactly when an input changes.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace OrvekHost {

// A path that a rule cannot hold so that both Make and Ninja read it back
// exactly: one with a line break, a tab, a character that either takes for
// something else with no escape that both undo ('[', '*', '?', '=', ';',
// '|', quotes, ...), a backslash before '#', ':', '$' or '%', or a
// backslash at its end.  The message names the path and why.
class DependencyFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where a word stands in the rule: Make reads '%' in a target as a pattern.
enum class RulePart { kTarget, kPrerequisite };

// `path` as one word of a rule that Make and Ninja both read back as the
// path: a space is preceded by a backslash, and the backslashes just before
// it are doubled; '#' becomes "\#", ':' "\:" and '$' "$$"; '%' in a target
// "\%"; letters, digits, bytes of UTF-8 characters and the punctuation
// both take as it is ("+,-./_~()@!{}]" and '\' elsewhere) stay.
std::string makeEscaped(std::string_view path, RulePart part = RulePart::kPrerequisite);

// Why a dependency file may not replace the existing file whose content
// starts with `head`: it is not one rule on one line, as this program
// writes it, so it is someone's own file; "" when it is, or empty.
std::string notDependencyFileReason(std::string_view head);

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
