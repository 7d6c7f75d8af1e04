// The generate command's --check: the bytes a generation would write,
// compared with the files on disk, writing nothing.  For builds and CI jobs
// that keep generated code in the repository.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace OrvekHost {

// A file as the generation would write it, line ends included.
struct GeneratedFile {
  std::string path;
  std::string bytes;
};

enum class CheckOutcome {
  kUpToDate,     // every file holds exactly its bytes
  kWouldChange,  // some file differs or is missing
  kUnreadable,   // some file exists but cannot be read
};

// The bytes of a generated text as the file gets them: with CR LF line ends,
// each line feed preceded by a carriage return, unless `bareLineFeeds`.
std::string fileBytes(const std::string& text, bool bareLineFeeds);

// Compares each file with what is on disk.  On `out`, one line for each file
// that differs, "would change: PATH", with " (missing)" when there is no
// such file and " (line ends only)" when the lines are the same but end
// differently; with `showDiff` each line is followed by a unified diff from
// the file on disk (/dev/null when missing) to the generated text.  A file
// that cannot be read is named on `err` as an error.
CheckOutcome checkGeneratedFiles(const std::vector<GeneratedFile>& files, bool showDiff,
                                 std::ostream& out, std::ostream& err);

}  // namespace OrvekHost
