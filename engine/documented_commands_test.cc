// The commands that the README, the manual page's EXAMPLES and docs/*.md show
// are real: each is run on a fresh copy of the repository's example files,
// in the folder a new user would be in, with the built program copied to
// build/ (and on the search path as orvek-codegen), and what it prints is
// compared with what the page shows.
//
// A page marks such a fenced block with an HTML comment on the line before
// it:
//   <!-- run FOLDER -->      lines starting with "$ " are commands, run in
//                            FOLDER of the copy (one shell per block, in the
//                            order of the page); the lines after each are what
//                            it prints, standard error and output together.
//                            A block without "$ " is a list of commands, each
//                            of which must succeed.
//   <!-- save PATH -->       the block is written to PATH of the copy, for the
//                            commands after it.
//   <!-- excerpt PATH -->    the block is lines of the repository's file PATH.
// Shown output and excerpts leave lines out only where a line "…" stands:
// the pieces between such lines are whole lines of the text, in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/golden.h"
#include "testsupport/program_run.h"

namespace {

namespace fs = std::filesystem;

const std::string kSourceDir = ORVEK_SOURCE_DIR;
// How the pages write the folder of the repository in shown output.
const std::string kShownCheckout = "/home/me/orvek";
const std::string kOmitted = "…";

using orvek_testing::ProgramRun;
using orvek_testing::readBytes;

struct MarkedBlock {
  std::string action;  // run, save or excerpt
  std::string path;
  std::vector<std::string> lines;
  int line = 0;  // of the marker
};

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);)
    lines.push_back(line);
  return lines;
}

std::vector<MarkedBlock> markedBlocks(const std::string& page) {
  const std::regex marker(R"(^<!-- (run|save|excerpt) ([^ ]+) -->$)");
  const std::vector<std::string> lines = linesOf(page);
  std::vector<MarkedBlock> blocks;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::smatch match;
    if (!std::regex_match(lines[i], match, marker))
      continue;
    MarkedBlock block{match[1], match[2], {}, static_cast<int>(i + 1)};
    if (i + 1 >= lines.size() || lines[i + 1].rfind("```", 0) != 0) {
      ADD_FAILURE() << "line " << block.line << ": the marker is not followed by a fenced block";
      continue;
    }
    size_t end = i + 2;
    for (; end < lines.size() && lines[end] != "```"; ++end)
      block.lines.push_back(lines[end]);
    EXPECT_LT(end, lines.size()) << "line " << block.line << ": the block never ends";
    blocks.push_back(block);
    i = end;
  }
  return blocks;
}

// Whether `shown` is `actual`, or, with lines "…", pieces of whole lines of
// it in order, each "…" standing for lines left out.  "" when it is;
// otherwise what does not match.
std::string shownIn(const std::vector<std::string>& shown, const std::vector<std::string>& actual) {
  std::vector<std::vector<std::string>> pieces(1);
  for (const std::string& line : shown) {
    if (line == kOmitted)
      pieces.emplace_back();
    else
      pieces.back().push_back(line);
  }
  if (pieces.size() == 1)
    return shown == actual ? "" : "the lines differ";
  const auto matchesAt = [&actual](const std::vector<std::string>& piece, size_t start) {
    return start + piece.size() <= actual.size() &&
           std::equal(piece.begin(), piece.end(), actual.begin() + static_cast<long>(start));
  };
  // Nothing is left out before the first piece or after the last unless a
  // "…" says so.
  if (!matchesAt(pieces.front(), 0))
    return "the start differs";
  size_t at = pieces.front().size();
  for (size_t p = 1; p + 1 < pieces.size(); ++p) {
    size_t start = at;
    while (start + pieces[p].size() <= actual.size() && !matchesAt(pieces[p], start))
      ++start;
    if (!matchesAt(pieces[p], start))
      return "not found in order: " + pieces[p].front();
    at = start + pieces[p].size();
  }
  const std::vector<std::string>& last = pieces.back();
  if (actual.size() < at + last.size() || !matchesAt(last, actual.size() - last.size()))
    return "the end differs";
  return "";
}

// A fresh copy of what a new user has: the example files, the pages' files
// and the verification examples, without anything generated into them, and
// the built program with its module in build/.
class FreshCopy {
 public:
  FreshCopy() {
    for (const char* folder : {"examples", "docs", "testdata/host/verify"})
      copyFolder(kSourceDir + "/" + folder, root() + "/" + folder);
    fs::create_directories(root() + "/build");
    for (const std::string& built :
         {std::string(ORVEK_CODEGEN_PATH), std::string(ORVEK_MODULE_PATH),
          std::string(ORVEK_HBWTASK_PATH)})
      fs::copy_file(built, root() + "/build/" + fs::path(built).filename().string());
  }
  const std::string& root() const { return scratch_.path(); }

  // Runs `commands` in `folder` with one shell; each command's output and
  // exit status, in order.
  std::vector<std::pair<std::string, int>> run(const std::string& folder,
                                               const std::vector<std::string>& commands) const {
    std::string script = "exec 2>&1\n";
    for (const std::string& command : commands)
      script += command + "\n__s=$?; printf '\\036%d\\n' \"$__s\"; (exit $__s)\n";
    orvek_testing::RunOptions options;
    options.workingDirectory = root() + "/" + folder;
    options.withoutModuleVariable = true;
    options.extraEnvironment = {"PATH=" + root() + "/build:" + std::getenv("PATH"), "LANG=C.UTF-8",
                                "LC_ALL=C.UTF-8"};
    const ProgramRun shell = orvek_testing::runProgram("/bin/sh", {"-c", script}, options);
    std::string out = shell.out;
    for (size_t at = out.find(root()); at != std::string::npos; at = out.find(root(), at))
      out.replace(at, root().size(), kShownCheckout);
    std::vector<std::pair<std::string, int>> results;
    size_t from = 0;
    for (size_t mark = out.find('\036'); mark != std::string::npos; mark = out.find('\036', from)) {
      const size_t end = out.find('\n', mark);
      results.emplace_back(out.substr(from, mark - from), std::stoi(out.substr(mark + 1, end)));
      from = end + 1;
    }
    return results;
  }

 private:
  static void copyFolder(const std::string& from, const std::string& to) {
    fs::create_directories(to);
    for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
      const std::string name = entry.path().filename().string();
      if (entry.is_directory()) {
        if (name != "out")  // what a run generated, ignored by git
          copyFolder(entry.path().string(), to + "/" + name);
      } else {
        fs::copy_file(entry.path(), to + "/" + name);
      }
    }
  }

  orvek_testing::ScratchFolder scratch_;
};

// Runs the marked blocks of one page on a fresh copy, in order.
void runPage(const std::string& page) {
  SCOPED_TRACE(page);
  const std::vector<MarkedBlock> blocks = markedBlocks(readBytes(kSourceDir + "/" + page));
  const FreshCopy copy;
  ASSERT_FALSE(copy.root().empty());
  for (const MarkedBlock& block : blocks) {
    SCOPED_TRACE("line " + std::to_string(block.line));
    if (block.action == "save") {
      std::string text;
      for (const std::string& line : block.lines)
        text += line + "\n";
      std::ofstream(copy.root() + "/" + block.path) << text;
      continue;
    }
    if (block.action == "excerpt") {
      const std::string problem =
          shownIn(block.lines, linesOf(readBytes(kSourceDir + "/" + block.path)));
      EXPECT_EQ(problem, "") << "the excerpt of " << block.path << " is not the file's text";
      continue;
    }
    std::vector<std::string> commands;
    std::vector<std::vector<std::string>> shown;
    const bool prompted =
        std::any_of(block.lines.begin(), block.lines.end(),
                    [](const std::string& line) { return line.rfind("$ ", 0) == 0; });
    for (const std::string& line : block.lines) {
      if (!prompted) {
        commands.push_back(line);
      } else if (line.rfind("$ ", 0) == 0) {
        commands.push_back(line.substr(2));
        shown.emplace_back();
      } else {
        ASSERT_FALSE(shown.empty()) << "output before the first command: " << line;
        shown.back().push_back(line);
      }
    }
    const std::vector<std::pair<std::string, int>> results = copy.run(block.path, commands);
    ASSERT_EQ(results.size(), commands.size()) << "the shell stopped early";
    for (size_t i = 0; i < commands.size(); ++i) {
      SCOPED_TRACE(commands[i]);
      if (!prompted) {
        EXPECT_EQ(results[i].second, 0) << results[i].first;
        continue;
      }
      const std::string problem = shownIn(shown[i], linesOf(results[i].first));
      EXPECT_EQ(problem, "") << "the program printed:\n" << results[i].first;
    }
  }
}

TEST(DocumentedCommands, TheReadmeRunsAsShown) {
  runPage("README.md");
}

TEST(DocumentedCommands, TheGuidesRunAsShown) {
  for (const char* page :
       {"docs/template-language.md", "docs/build.md", "docs/editors.md", "docs/module.md",
        "docs/dump-schema.md", "docs/performance.md", "docs/architecture.md"})
    runPage(page);
}

// The manual page's EXAMPLES: each command, as roff shows it, runs in one
// shell from the top of a fresh copy and succeeds, or exits with the status
// that a roff comment before it gives (.\" exits N).
TEST(DocumentedCommands, TheManualPagesExamplesRun) {
  const std::vector<std::string> lines = linesOf(readBytes(kSourceDir + "/docs/orvek-codegen.1"));
  std::vector<std::string> commands;
  std::vector<int> statuses;
  int nextStatus = 0;
  bool inExamples = false;
  bool inExample = false;
  for (const std::string& line : lines) {
    if (line.rfind(".SH ", 0) == 0)
      inExamples = line == ".SH EXAMPLES";
    else if (inExamples && line == ".EX")
      inExample = true;
    else if (inExamples && line == ".EE")
      inExample = false;
    else if (inExample && line.rfind(".\\\" exits ", 0) == 0)
      nextStatus = std::stoi(line.substr(10));
    else if (inExample) {
      std::string plain;
      for (size_t i = 0; i < line.size(); ++i) {
        if (line.compare(i, 2, "\\-") == 0)
          ++i;
        plain += line[i];
      }
      commands.push_back(plain);
      statuses.push_back(nextStatus);
      nextStatus = 0;
    }
  }
  ASSERT_FALSE(commands.empty());
  const FreshCopy copy;
  const std::vector<std::pair<std::string, int>> results = copy.run(".", commands);
  ASSERT_EQ(results.size(), commands.size());
  for (size_t i = 0; i < commands.size(); ++i)
    EXPECT_EQ(results[i].second, statuses[i]) << commands[i] << "\n" << results[i].first;
}

}  // namespace
