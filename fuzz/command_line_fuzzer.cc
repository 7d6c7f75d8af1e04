// The program's command line in process: the words of the input, one per
// line, after "orvek-codegen", in a scratch folder that holds the bundled
// templates, their tables and a task file: every command, its options, its
// help and its usage errors, with the module loaded as the program loads it
// (graph --svg starts Graphviz's dot where it is installed).  tools/fuzz runs
// it without a terminal, so that no run waits for an answer.
#include <dlfcn.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_world.h"
#include "host/commands/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const orvek_fuzz::ScratchFolder folder;
  static const bool prepared = [] {
    orvek_fuzz::copyTemplates(folder);
    folder.write("task.json",
                 R"({"output": "out.c", "steps": [{"template": "daq.c", "function": "DaqOpen"}]})");
    // Every command loads the module; kept loaded, it is opened once.
    ::dlopen(ORVEK_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    ::setenv("ORVEK_MODULE", ORVEK_MODULE_PATH, 1);
    return ::chdir(folder.path().c_str()) == 0;
  }();
  if (!prepared)
    std::abort();
  static const orvek_fuzz::QuietStreams quiet;
  std::vector<std::string> words = {"orvek-codegen"};
  std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
  for (std::string line; std::getline(lines, line) && words.size() < 16;)
    words.push_back(line);
  std::vector<char*> argv;
  for (std::string& word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);
  OrvekHost::runCommandLine(static_cast<int>(words.size()), argv.data());
  return 0;
}
