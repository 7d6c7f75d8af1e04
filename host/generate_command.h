// The generate command: a task file in, a C source file and a header out.
#pragma once

#include <functional>
#include <string>

namespace CLI {
class App;
}

namespace OrvekHost {

// Exit status when the generation failed or the user cancelled it; success
// and usage errors (which include unusable task files) keep the program's
// statuses 0 and 2.
constexpr int kExitGenerationFailed = 1;

struct GenerateSettings {
  std::string taskPath;
  bool outputGiven = false;
  std::string outputPath;  // --output as typed
  bool toStandardOutput = false;
  bool bareLineFeeds = false;
};

// Runs one generation and reports it: on success where the files went, on
// failure the error message and its cause on standard error.
int runGenerate(const GenerateSettings& settings);

// Adds the command to the program; `action` is set to run it when the
// command line names it.
void addGenerateCommand(CLI::App& app, std::function<int()>& action);

}  // namespace OrvekHost
