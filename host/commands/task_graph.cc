#include "host/commands/task_graph.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/commands/value_label.h"
#include "host/module/error_sink.h"
#include "host/task/task_file.h"
#include "platform/text/unicode.h"

namespace OrvekHost {

using CCodeGenerator::toUtf8;

namespace {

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
std::string stepLabel(uint32_t index, const CodeGenRequestStep& step) {
  std::string label = dotEscaped(std::to_string(index) + ": " + toUtf8(step.templateFunction));
  label += "\\n";
  for (uint32_t v = 0; v < step.valueCount; ++v) {
    const CodeGenRequestValue& value = step.values[v];
    const std::string text = value.value != nullptr ? valueLabel(*value.value) : "(no value)";
    label += dotEscaped(toUtf8(value.parameterName) + " = " + text);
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

std::string taskGraphDot(const TaskFile& task) {
  const CodeGenRequest& request = *task.request();
  const std::string functionName =
      task.functionName() ? toUtf8(*task.functionName()) : std::string("MyFunction");

  std::string dot = "digraph " + quoted(functionName) + " {\n";
  dot += "  graph [rankdir=LR, labelloc=t, fontname=\"Helvetica\", label=" + quoted(functionName) +
         "];\n";
  dot += "  node [fontname=\"Helvetica\", fontsize=11];\n";
  dot += "  edge [fontname=\"Helvetica\", fontsize=9];\n";

  // Steps that links and entries name without the task having them.
  std::set<uint32_t> missingSteps;
  const auto stepNode = [&](uint32_t step) {
    if (step >= request.stepCount)
      missingSteps.insert(step);
    return stepId(step);
  };

  std::string edges;
  for (uint32_t s = 0; s < request.stepCount; ++s) {
    const CodeGenRequestStep& step = request.steps[s];
    dot += "  " + stepId(s) + " [shape=box, label=\"" + stepLabel(s, step) + "\"];\n";
    for (uint32_t l = 0; l < step.linkCount; ++l) {
      const CodeGenRequestLink& link = step.links[l];
      addEdge(edges, stepNode(link.sourceStep), stepId(s), toUtf8(link.sourceName),
              toUtf8(link.parameterName));
    }
  }

  // One node per input name, in the order of first mention.
  std::map<std::u16string, std::string> inputIds;
  std::vector<std::string> boundary;
  for (uint32_t i = 0; i < request.inputCount; ++i) {
    const CodeGenRequestBinding& input = request.inputs[i];
    const std::u16string name =
        input.functionParameterName != nullptr ? input.functionParameterName : u"";
    auto found = inputIds.find(name);
    if (found == inputIds.end()) {
      const std::string id = "input" + std::to_string(inputIds.size());
      found = inputIds.emplace(name, id).first;
      dot += "  " + id + " [shape=invhouse, label=" + quoted(toUtf8(name)) + "];\n";
      boundary.push_back(id);
    }
    addEdge(edges, found->second, stepNode(input.step), toUtf8(name), toUtf8(input.parameterName));
  }
  std::vector<std::string> outputs;
  for (uint32_t o = 0; o < request.outputCount; ++o) {
    const CodeGenRequestBinding& output = request.outputs[o];
    const std::string id = "output" + std::to_string(o);
    const std::string name = toUtf8(output.functionParameterName);
    dot += "  " + id + " [shape=house, label=" + quoted(name) + "];\n";
    outputs.push_back(id);
    addEdge(edges, stepNode(output.step), id, toUtf8(output.parameterName), name);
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
