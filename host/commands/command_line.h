// The orvek-codegen command line: one subcommand per job.
#pragma once

#include <functional>
#include <string>

namespace CLI {
class App;
}

namespace OrvekHost {

class ModuleHost;

// Exit statuses of the program.
constexpr int kExitSuccess = 0;
constexpr int kExitTemplateErrors = 1;  // the template did not parse
constexpr int kExitUsageError = 2;      // the command line was wrong

// Parses the arguments, runs the chosen command and returns the exit status.
// Command output goes to standard output; a usage error is one line on
// standard error.
int runCommandLine(int argc, char** argv);

// The work of the command named on the command line.  A command's parse
// callback sets it; it runs only once the whole command line has parsed.
using CommandAction = std::function<int()>;

// Adds a command, listed under "Commands" in the program's help.
CLI::App* addCommand(CLI::App& app, const std::string& name, const std::string& description);

// The action that loads the module named by `modulePath` (the program's
// --module option, read when the action runs) and then does `work` with it.
CommandAction withModule(const std::string& modulePath, std::function<int(const ModuleHost&)> work);

}  // namespace OrvekHost
