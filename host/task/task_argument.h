// The task file named on a command line, read for a command: the error that
// stops the command is said on standard error in the program's words.
#pragma once

#include <memory>
#include <string>

#include "host/task/task_file.h"

namespace OrvekHost {

// The task at `path`; null, after one line "orvek-codegen: error: ..." on
// standard error, when it cannot be read or is no task.  The command then
// exits with kExitUsageError.
std::unique_ptr<TaskFile> readTaskArgument(const std::string& path);

}  // namespace OrvekHost
