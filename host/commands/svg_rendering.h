// Rendering a DOT graph as SVG with Graphviz's dot program, when it is
// installed.
#pragma once

#include <string>

namespace OrvekHost {

// What a rendering gave: an empty `problem` on success, else one line that
// says what went wrong (without the program's name in front).
struct SvgRendering {
  std::string problem;
};

// Where Debian's package puts the program, and how to get it.
inline constexpr const char* kDotProgram = "dot";
inline constexpr const char* kDotInstallHint =
    "install Graphviz (on Debian: sudo apt-get install graphviz)";

// The first executable `name` in the folders of $PATH, or empty.
std::string findOnSearchPath(const std::string& name);

// Runs `dot -Tsvg` on `dotText` and replaces the file `svgPath` with what
// it writes (never leaving it half written).  dot's own messages go to
// standard error as dot prints them.
SvgRendering renderSvg(const std::string& dotText, const std::string& svgPath);

}  // namespace OrvekHost
