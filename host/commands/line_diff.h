// A unified diff of two texts, line by line, as `diff -u` prints it, for the
// generate command's --check --diff.
#pragma once

#include <string>
#include <string_view>

namespace OrvekHost {

// The hunks that turn `before` into `after`, under "--- BEFORE_LABEL" and
// "+++ AFTER_LABEL" lines, with `context` unchanged lines around each change;
// empty when the texts are equal.  A line is what ends in a line feed, or
// the text after the last one; a carriage return is part of its line.  A
// last line without a line feed is followed by "\ No newline at end of
// file".  The edit is a shortest one unless the texts differ in more than
// some thousands of lines; then the part between the first and the last
// difference is shown removed and added whole.
std::string unifiedDiff(std::string_view before, std::string_view after,
                        const std::string& beforeLabel, const std::string& afterLabel,
                        int context = 3);

}  // namespace OrvekHost
