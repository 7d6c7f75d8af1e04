// Runs a program without a shell, its arguments as a vector, and keeps what
// it prints on standard output and standard error together.
#pragma once

#include <string>
#include <vector>

namespace OrvekHost {

struct CompilerRun {
  bool started = false;  // false when the program could not be run
  int error = 0;         // why it could not: an errno value
  int exitStatus = -1;   // when it ran: its exit status, -1 when a signal ended it
  std::string output;    // standard output and standard error as printed
};

// Runs `arguments[0]`, found on PATH as execvp finds it, with `arguments`,
// in the folder `workingDirectory` (empty: this one), standard input empty.
CompilerRun runCompiler(const std::vector<std::string>& arguments,
                        const std::string& workingDirectory = "");

}  // namespace OrvekHost
