#include "host/commands/task_graph.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/commands/value_label.h"
#include "host/task/task_file.h"

namespace OrvekHost {
namespace {

using CCodeGenerator::Task;

constexpr const char* kArrow = " \xE2\x86\x92 ";  // " → "

std::string quoted(std::string_view text) {
  std::string out = "\"";
  out += dotEscaped(text);
  out += '"';
  return out;
}

std::string stepId(uint32_t step) {
  return "step" + std::to_string(step);
}

// The label of a step: its index and function centred, then one
// left-justified line per configured value.
std::string stepLabel(const Task& task, uint32_t index) {
  const CCodeGenerator::TaskStep& step = task.steps[index];
  std::string label =
      dotEscaped(std::to_string(index) + ": " + std::string(task.name(step.function)));
  label += "\\n";
  for (const CCodeGenerator::TaskValue& value : task.valuesOf(step)) {
    const std::string text = value.value != nullptr ? valueLabel(*value.value) : "(no value)";
    label += dotEscaped(std::string(task.name(value.parameter)) + " = " + text);
    label += "\\l";
  }
  return label;
}

void addEdge(std::string& dot, const std::string& from, const std::string& to,
             const std::string& source, const std::string& target) {
  dot += "  " + from + " -> " + to + " [label=" + quoted(source + kArrow + target) + "];\n";
}

}  // namespace

std::string dotEscaped(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"' || c == '\\') {
      escaped += '\\';
      escaped += c;
    } else if (c == '\n' || c == '\r') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
        ++i;
      escaped += "\\n";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

std::string taskGraphDot(const TaskFile& file) {
  const Task& task = file.task();
  const std::string functionName = file.functionName().value_or("MyFunction");

  std::string dot = "digraph " + quoted(functionName) + " {\n";
  dot += "  graph [rankdir=LR, labelloc=t, fontname=\"Helvetica\", label=" + quoted(functionName) +
         "];\n";
  dot += "  node [fontname=\"Helvetica\", fontsize=11];\n";
  dot += "  edge [fontname=\"Helvetica\", fontsize=9];\n";

  // Steps that links and entries name without the task having them.
  std::set<uint32_t> missingSteps;
  const auto stepNode = [&](uint32_t step) {
    if (step >= task.steps.size())
      missingSteps.insert(step);
    return stepId(step);
  };
  const auto name = [&task](CCodeGenerator::NameId id) { return std::string(task.name(id)); };

  std::string edges;
  for (uint32_t s = 0; s < task.steps.size(); ++s) {
    dot += "  " + stepId(s) + " [shape=box, label=\"" + stepLabel(task, s) + "\"];\n";
    for (const CCodeGenerator::TaskLink& link : task.linksOf(task.steps[s]))
      addEdge(edges, stepNode(link.fromStep), stepId(s), name(link.from), name(link.parameter));
  }

  // One node per input name, in the order of first mention.
  std::map<std::string, std::string> inputIds;
  std::vector<std::string> boundary;
  for (const CCodeGenerator::TaskEntry& input : task.inputs) {
    const std::string inputName = name(input.name);
    auto found = inputIds.find(inputName);
    if (found == inputIds.end()) {
      const std::string id = "input" + std::to_string(inputIds.size());
      found = inputIds.emplace(inputName, id).first;
      dot += "  " + id + " [shape=invhouse, label=" + quoted(inputName) + "];\n";
      boundary.push_back(id);
    }
    addEdge(edges, found->second, stepNode(input.step), inputName, name(input.parameter));
  }
  std::vector<std::string> outputs;
  for (uint32_t o = 0; o < task.outputs.size(); ++o) {
    const CCodeGenerator::TaskEntry& output = task.outputs[o];
    const std::string id = "output" + std::to_string(o);
    const std::string outputName = name(output.name);
    dot += "  " + id + " [shape=house, label=" + quoted(outputName) + "];\n";
    outputs.push_back(id);
    addEdge(edges, stepNode(output.step), id, name(output.parameter), outputName);
  }
  for (const uint32_t missing : missingSteps) {
    dot += "  " + stepId(missing) + " [shape=box, style=dashed, label=" +
           quoted("step " + std::to_string(missing) + ": not in the task") + "];\n";
  }
  dot += edges;
  // Inputs on the left, outputs on the right.
  const auto rank = [&dot](const char* side, const std::vector<std::string>& ids) {
    if (ids.empty())
      return;
    dot += std::string("  { rank=") + side + ";";
    for (const std::string& id : ids)
      dot += " " + id + ";";
    dot += " }\n";
  };
  rank("source", boundary);
  rank("sink", outputs);
  dot += "}\n";
  return dot;
}

}  // namespace OrvekHost
