#include "host/commands/lsp_command.h"

#include <CLI/CLI.hpp>

#include <iostream>

#include "host/commands/command_line.h"
#include "host/lsp/language_server.h"

namespace OrvekHost {

void addLspCommand(CLI::App& app, std::function<int()>& action) {
  CLI::App* command = addCommand(
      app, "lsp", "Serve the Language Server Protocol on standard input and output, for editors");
  command->footer(
      "Template files get the template check's errors and warnings as you type, completion of\n"
      "directive keys and of parameter names, hover, definition and their functions; task\n"
      "files (*.json) get the task file's and the task check's findings at their places,\n"
      "completion of template functions and parameter names, hover and definition.\n"
      "The server needs no module. Exit status: 0 after the client's shutdown and exit, 1 on\n"
      "an exit without shutdown or at the end of the input, 2 usage error.");
  command->callback([&action] {
    action = [] {
      std::ios::sync_with_stdio(false);
      return runLanguageServer(std::cin, std::cout);
    };
  });
}

}  // namespace OrvekHost
