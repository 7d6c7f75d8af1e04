#include "engine/source_map.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/generation.h"
#include "engine/test_template.h"

namespace CCodeGenerator {
namespace {

using engine_testing::TaskBuilder;
using engine_testing::TemplateInFolder;

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

std::string trimmed(const std::string& line) {
  const size_t first = line.find_first_not_of(" \t");
  return first == std::string::npos ? "" : line.substr(first);
}

TEST(SourceMap, PiecesGiveEachLineItsOrigin) {
  std::string text;
  MarkedText marked(text);
  marked.append("// own\n");
  OriginMarks marks;
  std::string piece = "\tcall();\n\n";
  marks.markAt(1, {3, 40});  // after the tab
  markWrittenLines(marks, piece + "a;\nb;\n", piece.size(), {7, 9}, 4);
  piece += "a;\nb;\n";
  marked.append(piece, &marks);
  marked.append("end\n");
  const SourceMap map = marked.map();
  const std::vector<SourceOrigin> expected = {
      {kNoStep, 0}, {3, 40}, {3, 40}, {4, 7}, {4, 9}, {kNoStep, 0},
  };
  EXPECT_EQ(expected, map.lines);
  EXPECT_EQ(map.lines, SourceMap::parse(map.serialize()).lines);
  EXPECT_EQ("- 0\n3 40\n3 40\n4 7\n4 9\n- 0\n", map.serialize());
}

TEST(SourceMap, LineMarkersGoIntoTheTemplateAndBack) {
  // Blank lines take no marker, whatever their origin: the count goes on
  // through them.
  const std::string text = "own\nfrom 10\nfrom 11\n\nfrom 20\n  \nfrom 21\n\nown\nown\n";
  SourceMap map;
  map.lines = {{}, {0, 10}, {0, 11}, {0, 11}, {1, 20}, {}, {1, 21}, {1, 21}, {}, {}};
  SourceMap marked;
  EXPECT_EQ(withLineMarkers(text, map, "lib/sen\"se.c", "out/p.c", marked),
            "own\n"
            "#line 10 \"lib/sen\\\"se.c\"\n"
            "from 10\n"
            "from 11\n"
            "\n"
            "#line 20 \"lib/sen\\\"se.c\"\n"
            "from 20\n"
            "  \n"
            "#line 21 \"lib/sen\\\"se.c\"\n"
            "from 21\n"
            "\n"
            "#line 13 \"out/p.c\"\n"
            "own\n"
            "own\n");
  ASSERT_EQ(14u, marked.lines.size());
  EXPECT_EQ(10, marked.lines[2].line);
  EXPECT_EQ(0, marked.lines[11].line);
  EXPECT_EQ(0, marked.lines[12].line);
}

// The map of a whole generation: calls, INIT and DISCARD texts and locals
// point at their template lines and steps, copied code and definitions at
// the template's lines one for one.
TEST(SourceMap, AGenerationMapsEveryLineToWhereItCameFrom) {
  const std::string library =
      "/*[[ ERROR_TYPE = \"int\", ERROR_VARNAME = \"error\", ERROR_MACRO = \"check\",\n"  // 1
      "     ERROR_LABEL = \"Done\" ]]*/\n"                                                 // 2
      "#define check(call) do { error = (call); if (error) goto Done; } while (0)\n"      // 3
      "template static int Open(int *handle /*[[ OUT,\n"                                   // 4
      "    INIT = \"*&handle = 0;\", DISCARD = \"close_it (handle);\" ]]*/);\n"            // 5
      "template inline static void Twice(int value, int *result /*[[ OUT ]]*/);\n"         // 6
      "static void close_it(int h) { (void)h; }\n"                                          // 7
      "template static int Open(int *handle /*[[ OUT,\n"                                   // 8
      "    INIT = \"*&handle = 0;\", DISCARD = \"close_it (handle);\" ]]*/)\n"             // 9
      "{\n"                                                                                   // 10
      "    *handle = 1;\n"                                                                  // 11
      "    return 0;\n"                                                                     // 12
      "}\n"                                                                                   // 13
      "template inline static void Twice(int value, int *result /*[[ OUT ]]*/)\n"          // 14
      "{\n"                                                                                   // 15
      "    int doubled;\n"                                                                  // 16
      "    doubled = value + value;\n"                                                      // 17
      "    *result = doubled;\n"                                                            // 18
      "Done:\n"                                                                               // 19
      "    return;\n"                                                                       // 20
      "}\n";                                                                                  // 21
  const TemplateInFolder parsed(library);
  TaskBuilder builder;
  builder.task.templatePaths[0] = (parsed.directory / "step.c").string();
  builder.addStep("Open").addStep("Twice", {}, {{"value", 0, "handle"}});
  struct Keep final : TextReceiver {
    void receiveSource(const std::string& text) override { source = text; }
    void receiveHeader(const std::string&) override {}
    void receiveSourceMap(const SourceMap& received) override { map = received; }
    std::string source;
    SourceMap map;
  } keep;
  GenerationSettings settings;
  settings.functionName = "Run";
  settings.receiver = &keep;
  settings.sourceMap = true;
  const GenerationResult result = generate(builder.task, settings);
  ASSERT_EQ(S_OK, result.status) << result.cause;
  const std::vector<std::string> source = linesOf(keep.source);
  const std::vector<std::string> templateLines = linesOf(library);
  ASSERT_EQ(source.size(), keep.map.lines.size());
  EXPECT_EQ(keep.map.lines, result.sourceMap.lines);

  const auto originOf = [&](const std::string& text) -> SourceOrigin {
    for (size_t l = 0; l < source.size(); ++l) {
      if (source[l] == text)
        return keep.map.lines[l];
    }
    ADD_FAILURE() << "no line " << text << " in\n" << keep.source;
    return {};
  };
  EXPECT_EQ((SourceOrigin{0, 8}), originOf("\tcheck(Open(&handle));"));
  EXPECT_EQ((SourceOrigin{0, 8}), originOf("    int handle;"));
  EXPECT_EQ(0u, originOf("    *&handle = 0;").step);
  EXPECT_EQ(0u, originOf("    close_it (handle);").step);
  EXPECT_EQ(1u, originOf("    int result;").step);
  EXPECT_EQ((SourceOrigin{1, 16}), originOf("    int doubled;"));
  EXPECT_EQ((SourceOrigin{1, 17}), originOf("    doubled = handle + handle;"));
  EXPECT_EQ((SourceOrigin{1, 18}), originOf("    result = doubled;"));
  EXPECT_EQ(0, originOf("Done:").line);
  EXPECT_EQ(0, originOf("\treturn error;").line);
  // Every line copied from the template outside the steps is that line, less
  // what the template alone has (the `template` word, directive lists).
  for (size_t l = 0; l < source.size(); ++l) {
    const SourceOrigin& origin = keep.map.lines[l];
    const std::string text = trimmed(source[l]);
    if (origin.step != kNoStep || origin.line == 0 || text.empty())
      continue;
    ASSERT_LE(static_cast<size_t>(origin.line), templateLines.size());
    const std::string firstWords = text.substr(0, text.find_first_of("(;"));
    EXPECT_NE(std::string::npos, templateLines[origin.line - 1].find(firstWords))
        << "line " << l + 1 << " of the source, " << text << ", from template line "
        << origin.line << ", " << templateLines[origin.line - 1];
  }
}

}  // namespace
}  // namespace CCodeGenerator
