// The data flow of a task as a Graphviz DOT graph: one node per step, an edge
// per link, and the generated function's inputs and outputs as boundary
// nodes with edges to and from the step parameters they stand for.
#pragma once

#include <string>
#include <string_view>

namespace OrvekHost {

class TaskFile;

// The DOT text of the task's graph.  A step node shows the step's index, its
// template function and its configured values, one "name = value" line each;
// an edge is labelled "source → target" with the parameter names it joins
// (for an input the function's parameter and the step's, for an output the
// step's and the function's).  One input node stands for every entry of a
// name, as the generated function has one parameter for them.  A step that a
// link or an entry names but the task does not have is a dashed node.
std::string taskGraphDot(const TaskFile& task);

// `text` as the inside of a DOT quoted string, one label line: quotes and
// backslashes escaped, a line break (LF, CR LF or CR) as \n.
std::string dotEscaped(std::string_view text);

}  // namespace OrvekHost
