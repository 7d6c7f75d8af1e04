// The task graph read back as DOT: its nodes, their label lines and shapes,
// its edges and their labels, and the ranks of the boundary nodes, parsed by
// the lexical rules of the DOT language, so that a label that is not escaped
// properly breaks the structure rather than slipping through.
#include "host/commands/task_graph.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/task/task_file.h"

namespace {

using OrvekHost::TaskFile;

// One line of a label and how it is justified: 'n' centred, 'l' left.
struct LabelLine {
  std::string text;
  char justification;
  bool operator==(const LabelLine&) const = default;
};

void PrintTo(const LabelLine& line, std::ostream* out) {
  *out << "{" << testing::PrintToString(line.text) << ", '" << line.justification << "'}";
}

struct Edge {
  std::string from;
  std::string to;
  std::string label;
  bool operator==(const Edge&) const = default;
};

void PrintTo(const Edge& edge, std::ostream* out) {
  *out << edge.from << " -> " << edge.to << " " << testing::PrintToString(edge.label);
}

struct Graph {
  std::string name;
  std::map<std::string, std::map<std::string, std::string>> nodes;  // attributes by node
  std::vector<std::string> nodeOrder;
  std::vector<Edge> edges;
  std::map<std::string, std::vector<std::string>> ranks;  // "source": node ids
};

// The tokens of DOT text: IDs (plain or the text inside quotes, with \" and
// only \" resolved, as the DOT grammar does), "->" and single punctuation.
struct Token {
  std::string text;
  bool quoted = false;
};

std::vector<Token> tokenize(const std::string& dot) {
  std::vector<Token> tokens;
  size_t i = 0;
  while (i < dot.size()) {
    const char c = dot[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '"') {
      Token token{"", true};
      ++i;
      while (i < dot.size() && dot[i] != '"') {
        if (dot[i] == '\\' && i + 1 < dot.size() && dot[i + 1] == '"') {
          token.text += '"';
          i += 2;
        } else if (dot[i] == '\\' && i + 1 < dot.size()) {
          token.text += dot.substr(i, 2);
          i += 2;
        } else {
          token.text += dot[i++];
        }
      }
      EXPECT_LT(i, dot.size()) << "unterminated string";
      ++i;
      tokens.push_back(token);
    } else if (c == '-' && i + 1 < dot.size() && dot[i + 1] == '>') {
      tokens.push_back({"->"});
      i += 2;
    } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
      size_t end = i;
      while (end < dot.size() &&
             (std::isalnum(static_cast<unsigned char>(dot[end])) || dot[end] == '_'))
        ++end;
      tokens.push_back({dot.substr(i, end - i)});
      i = end;
    } else {
      tokens.push_back({std::string(1, c)});
      ++i;
    }
  }
  return tokens;
}

// Reads "[a=b, c=d]" from `at`.
std::map<std::string, std::string> attributes(const std::vector<Token>& tokens, size_t& at) {
  std::map<std::string, std::string> found;
  if (at >= tokens.size() || tokens[at].text != "[" || tokens[at].quoted)
    return found;
  ++at;
  while (at + 2 < tokens.size() && tokens[at].text != "]") {
    EXPECT_EQ(tokens[at + 1].text, "=");
    found[tokens[at].text] = tokens[at + 2].text;
    at += 3;
    if (tokens[at].text == ",")
      ++at;
  }
  ++at;
  return found;
}

Graph parseGraph(const std::string& dot) {
  Graph graph;
  const std::vector<Token> tokens = tokenize(dot);
  size_t at = 0;
  EXPECT_EQ(tokens.at(at++).text, "digraph");
  graph.name = tokens.at(at++).text;
  EXPECT_EQ(tokens.at(at++).text, "{");
  while (at < tokens.size() && !(tokens[at].text == "}" && !tokens[at].quoted)) {
    const Token& first = tokens[at++];
    if (!first.quoted && first.text == "{") {
      // { rank=side; a; b; }
      EXPECT_EQ(tokens.at(at).text, "rank");
      const std::string side = tokens.at(at + 2).text;
      at += 4;
      while (tokens.at(at).text != "}") {
        graph.ranks[side].push_back(tokens[at].text);
        at += 2;
      }
      ++at;
      continue;
    }
    if (!first.quoted && (first.text == "graph" || first.text == "node" || first.text == "edge")) {
      attributes(tokens, at);
    } else if (tokens.at(at).text == "->") {
      const std::string to = tokens.at(at + 1).text;
      at += 2;
      std::map<std::string, std::string> found = attributes(tokens, at);
      graph.edges.push_back({first.text, to, found["label"]});
    } else {
      EXPECT_EQ(graph.nodes.count(first.text), 0u) << "node " << first.text << " twice";
      graph.nodes[first.text] = attributes(tokens, at);
      graph.nodeOrder.push_back(first.text);
    }
    EXPECT_EQ(tokens.at(at).text, ";");
    ++at;
  }
  EXPECT_EQ(at + 1, tokens.size()) << "text after the graph";
  return graph;
}

// The lines of an escString label: \\ is a backslash, \n and \l end a line
// (a text after the last break is a centred line of its own).
std::vector<LabelLine> labelLines(const std::string& label) {
  std::vector<LabelLine> lines;
  std::string line;
  for (size_t i = 0; i < label.size(); ++i) {
    if (label[i] != '\\' || i + 1 == label.size()) {
      line += label[i];
      continue;
    }
    const char escaped = label[++i];
    if (escaped == 'n' || escaped == 'l') {
      lines.push_back({line, escaped});
      line.clear();
    } else {
      EXPECT_EQ(escaped, '\\') << "unexpected escape in " << label;
      line += escaped;
    }
  }
  if (!line.empty())
    lines.push_back({line, 'n'});
  return lines;
}

Graph graphOfTask(const std::string& json) {
  const std::unique_ptr<TaskFile> task = TaskFile::fromText(json, "task.json");
  return parseGraph(OrvekHost::taskGraphDot(*task));
}

std::vector<LabelLine> nodeLabel(const Graph& graph, const std::string& id) {
  const auto found = graph.nodes.find(id);
  if (found == graph.nodes.end()) {
    ADD_FAILURE() << "no node " << id;
    return {};
  }
  return labelLines(found->second.at("label"));
}

const std::string kArrow = " \xE2\x86\x92 ";

TEST(TaskGraphTest, TheExampleTaskHasItsStepsLinksInputsAndOutputs) {
  const std::unique_ptr<TaskFile> task =
      TaskFile::read(std::string(ORVEK_SOURCE_DIR) + "/examples/daq/acquire.json");
  const Graph graph = parseGraph(OrvekHost::taskGraphDot(*task));

  EXPECT_EQ(graph.name, "AcquireBlock");
  EXPECT_EQ(graph.nodeOrder,
            (std::vector<std::string>{"step0", "step1", "step2", "step3", "step4", "input0",
                                      "input1", "output0", "output1", "output2", "output3"}));
  const std::map<std::string, std::vector<LabelLine>> labels = {
      {"step0",
       {{"0: DaqOpen", 'n'},
        {"channel = \"sim0/ai1\"", 'l'},
        {"coupling = \"ac\"", 'l'},
        {"range = 2", 'l'},
        {"calibrated = 2023-11-14T09:00:00", 'l'}}},
      {"step1", {{"1: DaqRead", 'n'}}},
      {"step2", {{"2: DaqAverage", 'n'}}},
      {"step3", {{"3: DaqScale", 'n'}, {"gain = 1000", 'l'}, {"offset = -1000", 'l'}}},
      {"step4", {{"4: DaqDescribe", 'n'}, {"started = 2024-05-06T14:30:00", 'l'}}},
      {"input0", {{"rate", 'n'}}},
      {"input1", {{"count", 'n'}}},
      {"output0", {{"raw", 'n'}}},
      {"output1", {{"average", 'n'}}},
      {"output2", {{"millivolts", 'n'}}},
      {"output3", {{"header", 'n'}}},
  };
  for (const auto& [id, expected] : labels) {
    SCOPED_TRACE(id);
    EXPECT_EQ(nodeLabel(graph, id), expected);
  }
  EXPECT_EQ(graph.nodes.at("step0").at("shape"), "box");
  EXPECT_EQ(graph.nodes.at("input0").at("shape"), "invhouse");
  EXPECT_EQ(graph.nodes.at("output0").at("shape"), "house");

  // The shared input "count" is one node with an edge to each step it feeds.
  const std::vector<Edge> expectedEdges = {
      {"step0", "step1", "device" + kArrow + "device"},
      {"step1", "step2", "samples" + kArrow + "samples"},
      {"step1", "step3", "samples" + kArrow + "samples"},
      {"step0", "step4", "device" + kArrow + "device"},
      {"input0", "step1", "rate" + kArrow + "rate"},
      {"input1", "step1", "count" + kArrow + "count"},
      {"input1", "step2", "count" + kArrow + "count"},
      {"step1", "output0", "samples" + kArrow + "raw"},
      {"step2", "output1", "mean" + kArrow + "average"},
      {"step3", "output2", "scaled" + kArrow + "millivolts"},
      {"step4", "output3", "text" + kArrow + "header"},
  };
  EXPECT_EQ(graph.edges, expectedEdges);
  EXPECT_EQ(graph.ranks.at("source"), (std::vector<std::string>{"input0", "input1"}));
  EXPECT_EQ(graph.ranks.at("sink"),
            (std::vector<std::string>{"output0", "output1", "output2", "output3"}));
}

// Quotes, backslashes and line breaks in every name and value of the task
// arrive in the labels as they are, and never end a string early.
TEST(TaskGraphTest, NamesAndValuesAreEscaped) {
  const Graph graph = graphOfTask(R"({
    "functionName": "Say \"hi\"\\now",
    "steps": [
      { "template": "t.c", "function": "Odd\"Name\\",
        "values": { "text\"": "a\"b\\c\nd", "path": "C:\\new" } },
      { "template": "t.c", "function": "Two\nLines",
        "links": [ { "parameter": "in\\put", "fromStep": 0, "from": "out\"put" } ] }
    ],
    "inputs": [ { "name": "line\r\nbreak", "step": 1, "parameter": "p\"" } ],
    "outputs": [ { "name": "back\\slash", "step": 0, "parameter": "q\\n" } ]
  })");
  EXPECT_EQ(graph.name, "Say \"hi\"\\\\now");  // the graph's ID, escaped as DOT reads it
  EXPECT_EQ(nodeLabel(graph, "step0"),
            (std::vector<LabelLine>{{"0: Odd\"Name\\", 'n'},
                                    {"text\" = \"a\\\"b\\\\c\\nd\"", 'l'},
                                    {"path = \"C:\\\\new\"", 'l'}}));
  EXPECT_EQ(nodeLabel(graph, "step1"), (std::vector<LabelLine>{{"1: Two", 'n'}, {"Lines", 'n'}}));
  EXPECT_EQ(nodeLabel(graph, "input0"), (std::vector<LabelLine>{{"line", 'n'}, {"break", 'n'}}));
  EXPECT_EQ(nodeLabel(graph, "output0"), (std::vector<LabelLine>{{"back\\slash", 'n'}}));
  ASSERT_EQ(graph.edges.size(), 3u);
  EXPECT_EQ(labelLines(graph.edges[0].label),
            (std::vector<LabelLine>{{"out\"put" + kArrow + "in\\put", 'n'}}));
  EXPECT_EQ(labelLines(graph.edges[1].label),
            (std::vector<LabelLine>{{"line", 'n'}, {"break" + kArrow + "p\"", 'n'}}));
  EXPECT_EQ(labelLines(graph.edges[2].label),
            (std::vector<LabelLine>{{"q\\n" + kArrow + "back\\slash", 'n'}}));
}

TEST(TaskGraphTest, EscapingTable) {
  const struct {
    std::string text;
    std::string escaped;
  } cases[] = {
      {"plain", "plain"}, {"a\"b", "a\\\"b"},         {"a\\b", "a\\\\b"},
      {"\\n", "\\\\n"},   {"a\nb", "a\\nb"},          {"a\r\nb", "a\\nb"},
      {"a\rb", "a\\nb"},  {"\"\\\"", "\\\"\\\\\\\""}, {"caf\xC3\xA9", "caf\xC3\xA9"},
  };
  for (const auto& testCase : cases) {
    EXPECT_EQ(OrvekHost::dotEscaped(testCase.text), testCase.escaped) << testCase.text;
  }
}

// A link or an entry may name a step the task does not have (the check
// against the template reports it); the graph shows it as a dashed node
// rather than one that DOT would make up without a label.
TEST(TaskGraphTest, StepsThatAreNamedButMissingAreDashedNodes) {
  const Graph graph = graphOfTask(R"({
    "steps": [ { "template": "t.c", "function": "F",
                 "links": [ { "parameter": "a", "fromStep": 4, "from": "b" } ] } ],
    "outputs": [ { "name": "out", "step": 7, "parameter": "c" } ]
  })");
  EXPECT_EQ(graph.name, "MyFunction");
  EXPECT_EQ(graph.nodeOrder, (std::vector<std::string>{"step0", "output0", "step4", "step7"}));
  EXPECT_EQ(graph.nodes.at("step4").at("style"), "dashed");
  EXPECT_EQ(nodeLabel(graph, "step7"), (std::vector<LabelLine>{{"step 7: not in the task", 'n'}}));
  EXPECT_EQ(graph.edges, (std::vector<Edge>{{"step4", "step0", "b" + kArrow + "a"},
                                            {"step7", "output0", "c" + kArrow + "out"}}));
  EXPECT_EQ(graph.ranks.count("source"), 0u);
}

}  // namespace
