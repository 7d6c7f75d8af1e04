// The orvek-codegen command line: one subcommand per job.
#pragma once

namespace OrvekHost {

// Exit statuses of the program.
constexpr int kExitSuccess = 0;
constexpr int kExitTemplateErrors = 1;  // the template did not parse
constexpr int kExitUsageError = 2;      // the command line was wrong

// Parses the arguments, runs the chosen command and returns the exit status.
// Command output goes to standard output; a usage error is one line on
// standard error.
int runCommandLine(int argc, char** argv);

}  // namespace OrvekHost
