// Where a generate run will write, checked before the module is called, so
// that a run never destroys a user's work: the files it writes are none of
// its inputs, the task's own output stays inside the task file's folder, and
// an existing file that the generator did not write is replaced only when
// the user asks for it.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

namespace OrvekHost {

class TaskFile;

struct WriteTargets {
  std::string taskFileName;  // as the command line gives it
  // The source and header that the module will write, 8-bit paths; empty
  // when the save dialog chooses them.
  std::string sourcePath;
  std::string headerPath;
  bool fromTaskOutput = false;  // the task's "output" names them, not -o
  // False for --check, which writes nothing: only where the task's output
  // may go is checked.
  bool writes = true;
  std::optional<std::string> dependencyFile;
  bool force = false;  // --force
};

// Each problem is one line "orvek-codegen: error: ..." on `diagnostics`;
// false when there is one (the command then exits with kExitUsageError and
// writes nothing):
// - the task's output is an absolute path, climbs out of the task file's
//   folder with "..", or leads out of it through a symbolic link (of the
//   source or the header);
// - the source, the header or the dependency file is one of the run's
//   inputs (the task file, the template, its lookup table, a header the
//   template includes with #include "..."), or the dependency file is the
//   source or the header;
// - without `force`, an existing source or header that the generator did
//   not write or that has other names (hard links), or an existing
//   dependency file that is no rule written by this program.
bool checkWriteTargets(const TaskFile& task, const WriteTargets& targets,
                       std::ostream& diagnostics);

}  // namespace OrvekHost
