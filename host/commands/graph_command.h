// The graph command: a task's data flow as a Graphviz DOT graph on standard
// output, or rendered as SVG through Graphviz's dot.
#pragma once

#include <functional>
#include <string>

namespace CLI {
class App;
}

namespace OrvekHost {

// Exit status when the picture cannot be rendered or written.
constexpr int kExitRenderingFailed = 1;

struct GraphSettings {
  std::string taskPath;
  std::string svgPath;  // empty: print the DOT text
};

// Reads the task and prints its graph, or renders it to the SVG file.
int runGraph(const GraphSettings& settings);

// Adds the command to the program; `action` is set to run it when the
// command line names it.  `modulePath` is the program's --module option,
// read when the command runs: like every command, graph loads the module
// first.
void addGraphCommand(CLI::App& app, std::function<int()>& action, const std::string& modulePath);

}  // namespace OrvekHost
