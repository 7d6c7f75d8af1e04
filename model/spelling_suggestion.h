// "did you mean" suggestions: the known name closest to a misspelt one.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace CCodeGenerator {

// The candidate closest to `name` in edit distance (insertions, deletions,
// substitutions and swaps of neighbours, ASCII case ignored), if it is close
// enough to be a likely misspelling: at most one edit in three characters of
// the longer text.  Among equally close candidates the first one wins.  A
// candidate equal to `name` byte for byte is never suggested.
std::optional<std::string> closestName(const std::string& name,
                                       const std::vector<std::string>& candidates);

}  // namespace CCodeGenerator
