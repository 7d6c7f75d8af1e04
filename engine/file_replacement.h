// Replacing a file's content so that a failed or killed run never damages it.
#pragma once

#include <string>

namespace CCodeGenerator {

// Makes the file at `path` hold exactly `bytes`.  The new content goes to a
// temporary file in the same folder, is flushed to disk and then renamed over
// the old file, so the file holds either its old content or the new one,
// never a part of either.  A symbolic link at `path` is followed and its
// final target replaced; the link stays.  An existing file keeps its
// permission bits; a new one gets 0666 less the umask.  A file that already
// holds exactly `bytes` is not touched, so its modification time stays.  An
// existing file that may not be written fails (the rename would not ask).
// Returns 0, or the errno value of what failed; on failure the old file is
// as it was and no temporary file is left.  `unchanged`, when given, tells
// whether the file already held `bytes`.
int replaceFileContents(const std::string& path, const std::string& bytes,
                        bool* unchanged = nullptr);

}  // namespace CCodeGenerator
