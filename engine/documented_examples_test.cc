// The examples of docs/template-language.md are real: each template, task and
// lookup table in docs/examples/ is shown on the page byte for byte, each
// task is generated with the built orvek-codegen and compiled with the system
// C compiler under -std=c99 -Wall -Wextra -Werror, and the generated code
// that the page shows is what the program writes.
//
// The page marks each shown file with an HTML comment on the line before its
// fenced block: <!-- example NAME KIND -->, KIND one of template (NAME.c),
// task (NAME.json), table (NAME.lut), function (the generated function,
// whole), header (the generated header, whole) and source (whole lines of
// the generated source file, in one piece).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "testsupport/golden.h"
#include "testsupport/program_run.h"

namespace {

const std::string kSourceDir = ORVEK_SOURCE_DIR;
const std::string kPage = kSourceDir + "/docs/template-language.md";
const std::string kExamples = kSourceDir + "/docs/examples";

using orvek_testing::ProgramRun;
using orvek_testing::readBytes;

struct Block {
  std::string name;
  std::string kind;
  std::string text;  // the lines inside the fences, each ended by a line feed
  int line = 0;      // of the marker, for messages
};

std::vector<Block> markedBlocks(const std::string& page) {
  std::vector<Block> blocks;
  const std::regex marker(R"(^<!-- example ([A-Za-z0-9_]+) ([a-z]+) -->$)");
  std::istringstream lines(page);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    std::smatch match;
    if (!std::regex_match(line, match, marker))
      continue;
    Block block{match[1], match[2], "", number};
    std::string fence;
    if (!std::getline(lines, fence) || fence.rfind("```", 0) != 0) {
      ADD_FAILURE() << "line " << number << ": the marker is not followed by a fenced block";
      continue;
    }
    ++number;
    bool closed = false;
    while (std::getline(lines, line)) {
      ++number;
      if (line == "```") {
        closed = true;
        break;
      }
      block.text += line + "\n";
    }
    EXPECT_TRUE(closed) << "line " << block.line << ": the block never ends";
    blocks.push_back(block);
  }
  return blocks;
}

// The C compiler `cc` on the search path, or empty when there is none.
std::string findCCompiler() {
  return orvek_testing::findOnPath("cc");
}

ProgramRun runCommand(const std::vector<std::string>& words) {
  orvek_testing::RunOptions options;
  options.mergeErrorIntoOut = true;
  return orvek_testing::runProgram(
      words[0], std::vector<std::string>(words.begin() + 1, words.end()), options);
}

// From the line that starts with `firstLine` to the closing brace at the
// start of a line; empty when there is no such line.
std::string functionStartingWith(const std::string& source, const std::string& firstLine) {
  const size_t start = source.find("\n" + firstLine);
  if (start == std::string::npos)
    return "";
  const size_t end = source.find("\n}\n", start);
  return end == std::string::npos ? "" : source.substr(start + 1, end + 2 - start);
}

const std::map<std::string, std::string> kFileKinds = {
    {".c", "template"}, {".json", "task"}, {".lut", "table"}};
const std::set<std::string> kShownKinds = {"template", "task",   "table",
                                           "function", "header", "source"};

TEST(DocumentedExamples, ThePageShowsEveryExampleFileAsItIs) {
  const std::vector<Block> blocks = markedBlocks(readBytes(kPage));
  std::map<std::pair<std::string, std::string>, const Block*> shown;
  for (const Block& block : blocks) {
    EXPECT_TRUE(shown.emplace(std::make_pair(block.name, block.kind), &block).second)
        << "line " << block.line << ": " << block.name << " " << block.kind << " shown twice";
  }
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kExamples)) {
    const std::filesystem::path path = entry.path();
    const auto kind = kFileKinds.find(path.extension().string());
    ASSERT_NE(kind, kFileKinds.end()) << "unexpected file " << path;
    ++files;
    const auto block = shown.find({path.stem().string(), kind->second});
    if (block == shown.end()) {
      ADD_FAILURE() << "the page does not show " << path;
      continue;
    }
    EXPECT_EQ(block->second->text, readBytes(path.string()))
        << "the page's copy of " << path.filename() << " (line " << block->second->line
        << ") differs from the file";
  }
  EXPECT_GT(files, 0u);
  // Every block belongs to an example that exists.
  for (const Block& block : blocks) {
    EXPECT_TRUE(std::filesystem::exists(kExamples + "/" + block.name + ".json"))
        << "line " << block.line << ": no task docs/examples/" << block.name << ".json";
  }
}

TEST(DocumentedExamples, EachTaskGeneratesCodeThatCompilesAndIsShownAsItIs) {
  const std::string compiler = findCCompiler();
  if (compiler.empty())
    GTEST_SKIP() << "no C compiler 'cc' on the search path";
  const std::vector<Block> blocks = markedBlocks(readBytes(kPage));
  const orvek_testing::ScratchFolder scratch;
  ASSERT_FALSE(scratch.path().empty());

  size_t tasks = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kExamples)) {
    if (entry.path().extension() != ".json")
      continue;
    ++tasks;
    const std::string name = entry.path().stem().string();
    SCOPED_TRACE(name);
    const std::string source = scratch.file(name + ".c");
    const std::string header = scratch.file(name + ".h");
    const ProgramRun generated =
        runCommand({ORVEK_CODEGEN_PATH, "generate", entry.path().string(), "-o", source});
    ASSERT_EQ(generated.exitStatus, 0) << generated.out;
    EXPECT_EQ(generated.out, "wrote " + source + " and " + header + "\n");
    const std::string sourceText = readBytes(source);
    const std::string headerText = readBytes(header);

    const ProgramRun compiled =
        runCommand({compiler, "-std=c99", "-Wall", "-Wextra", "-Werror", "-I", kExamples, "-I",
                    scratch.path(), "-c", source, "-o", scratch.file(name + ".o")});
    EXPECT_EQ(compiled.exitStatus, 0)
        << "the C compiler rejects the code generated from " << name << ".json:\n"
        << compiled.out << "\n--- " << source << "\n"
        << sourceText;

    size_t functions = 0;
    for (const Block& block : blocks) {
      if (block.name != name)
        continue;
      if (block.kind == "function") {
        ++functions;
        const std::string firstLine = block.text.substr(0, block.text.find('\n') + 1);
        EXPECT_EQ(block.text, functionStartingWith(sourceText, firstLine))
            << "line " << block.line << ": the generated function differs; the source is\n"
            << sourceText;
      } else if (block.kind == "header") {
        EXPECT_EQ(block.text, headerText) << "line " << block.line;
      } else if (block.kind == "source") {
        EXPECT_TRUE(sourceText.rfind(block.text, 0) == 0 ||
                    sourceText.find("\n" + block.text) != std::string::npos)
            << "line " << block.line << ": not in the generated source, which is\n"
            << sourceText;
      } else {
        EXPECT_TRUE(kShownKinds.count(block.kind) > 0)
            << "line " << block.line << ": unknown kind " << block.kind;
      }
    }
    EXPECT_GT(functions, 0u) << "the page shows no generated function of " << name;
  }
  EXPECT_GT(tasks, 0u);
}

}  // namespace
