// The dependency file that `generate --depfile` writes: one rule in the form
// compilers write with -MD, which Make, Ninja and CMake's DEPFILE read, so
// that a build generates the code again exactly when an input changes.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/file_replacement.h"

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

// The same for a rule made before (dependencyRule), replaced under
// `policy` as replaceFiles replaces a file; the failure, if any.
std::optional<CCodeGenerator::ReplacementFailure> writeDependencyRule(
    const std::string& path, const std::string& rule,
    const CCodeGenerator::ReplacementPolicy& policy);

}  // namespace OrvekHost
