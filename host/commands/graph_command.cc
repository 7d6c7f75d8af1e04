#include "host/commands/graph_command.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>

#include "host/commands/command_line.h"
#include "host/commands/svg_rendering.h"
#include "host/commands/task_graph.h"
#include "host/module/module_host.h"
#include "host/task/task_argument.h"

namespace OrvekHost {

int runGraph(const GraphSettings& settings) {
  const std::unique_ptr<TaskFile> task = readTaskArgument(settings.taskPath);
  if (!task)
    return kExitUsageError;
  const std::string dot = taskGraphDot(*task);
  if (settings.svgPath.empty()) {
    std::cout << dot << std::flush;
    if (!std::cout) {
      std::cerr << "orvek-codegen: error: cannot write to standard output" << std::endl;
      return kExitRenderingFailed;
    }
    return kExitSuccess;
  }
  const SvgRendering rendering = renderSvg(dot, settings.svgPath);
  if (!rendering.problem.empty()) {
    std::cerr << "orvek-codegen: error: " << rendering.problem << std::endl;
    return kExitRenderingFailed;
  }
  std::cout << "wrote " << settings.svgPath << std::endl;
  return kExitSuccess;
}

void addGraphCommand(CLI::App& app, std::function<int()>& action, const std::string& modulePath) {
  CLI::App* command = addCommand(
      app, "graph", "Print a task's data flow as a Graphviz DOT graph, or render it as SVG");
  auto settings = std::make_shared<GraphSettings>();
  command->add_option("TASK", settings->taskPath, "Task file (JSON)")
      ->required()
      ->type_name("FILE");
  command
      ->add_option("--svg", settings->svgPath,
                   "Render the graph with Graphviz's dot into this SVG file instead of "
                   "printing it")
      ->type_name("FILE");
  command->footer(
      "One node per step (its index, template function and configured values), an edge per\n"
      "link labelled with the parameters it joins, and the generated function's inputs and\n"
      "outputs as nodes of their own. --svg needs Graphviz's dot (Debian: apt-get install\n"
      "graphviz).\n"
      "Exit status: 0 printed or rendered, 1 the picture cannot be rendered or written or the\n"
      "module cannot be loaded, 2 usage error or a task file that cannot be read or is not a\n"
      "valid task.");
  command->callback([&action, &modulePath, settings] {
    action = withModule(modulePath, [settings](const ModuleHost&) { return runGraph(*settings); });
  });
}

}  // namespace OrvekHost
