// The commands and options of the built orvek-codegen as its help lists
// them, read from what `orvek-codegen --help` and `orvek-codegen COMMAND
// --help` print, for tests of the documents that must list the same.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/program_run.h"

namespace orvek_testing {

struct ProgramHelp {
  std::vector<std::string> commands;                               // sorted
  std::vector<std::string> options;                                // the program's, sorted
  std::map<std::string, std::vector<std::string>> commandOptions;  // each sorted
};

// The first words of the lines in the block under `heading` ("Options:"),
// each an entry of the help: "  -o,--output PATH ..." gives "-o,--output".
// Lines that go on with an entry's description are indented further.
inline std::vector<std::string> helpEntries(const std::string& help, const std::string& heading) {
  std::vector<std::string> entries;
  std::istringstream lines(help);
  bool inBlock = false;
  for (std::string line; std::getline(lines, line);) {
    if (line == heading) {
      inBlock = true;
    } else if (line.empty()) {
      inBlock = false;
    } else if (inBlock && line.size() > 2 && line.compare(0, 2, "  ") == 0 && line[2] != ' ') {
      entries.push_back(line.substr(2, line.find(' ', 2) - 2));
    }
  }
  return entries;
}

// The option names of a help's "Options:" block, each name of
// "-h,--help" on its own.
inline std::vector<std::string> helpOptions(const std::string& help) {
  std::vector<std::string> names;
  for (const std::string& entry : helpEntries(help, "Options:")) {
    std::istringstream parts(entry);
    for (std::string name; std::getline(parts, name, ',');)
      names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

inline std::string helpText(const std::vector<std::string>& arguments) {
  RunOptions options;
  options.withoutModuleVariable = true;
  const ProgramRun run = runProgram(ORVEK_CODEGEN_PATH, arguments, options);
  EXPECT_EQ(run.exitStatus, 0) << testing::PrintToString(arguments);
  EXPECT_EQ(run.err, "");
  return run.out;
}

inline ProgramHelp readProgramHelp() {
  ProgramHelp help;
  const std::string programHelp = helpText({"--help"});
  help.commands = helpEntries(programHelp, "Commands:");
  std::sort(help.commands.begin(), help.commands.end());
  help.options = helpOptions(programHelp);
  for (const std::string& command : help.commands)
    help.commandOptions[command] = helpOptions(helpText({command, "--help"}));
  return help;
}

}  // namespace orvek_testing
