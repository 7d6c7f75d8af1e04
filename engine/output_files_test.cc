#include "engine/output_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/test_template_file.h"
#include "model/run_failure.h"

namespace CCodeGenerator {
namespace {

using testing::TemplateFromText;

// Spelled out by hand, so that the expected texts do not depend on the function under test.
const char* const kBanner =
    "//**************************************************************************\n"
    "//* WARNING: This file was automatically generated.  Any changes you make  *\n"
    "//*          to this file will be lost if you generate the file again.     *\n"
    "//**************************************************************************\n";

// Has the error label that the source needs but no optional directive, so the result shows the
// bare layout.
const char* const kPlainTemplate =
    "/*[[ ERROR_TYPE = \"int\", ERROR_VARNAME = \"err\", ERROR_MACRO = \"CHECK\",\n"
    "     ERROR_LABEL = \"Error\" ]]*/\n";

// Every slot directive, each value ending its own line.
const char* const kTemplateWithSlots =
    "/*[[ ERROR_TYPE = \"int\", ERROR_VARNAME = \"err\", ERROR_MACRO = \"CHECK\",\n"
    "     ERROR_LABEL = \"Failed\",\n"
    "     BEFORE_GENERATED_FUNCTION_COMMENT = \"/* before */\\n\",\n"
    "     AFTER_GENERATED_FUNCTION_COMMENT = \"/* after */\\n\",\n"
    "     ADD_TO_INCLUDE_BEFORE = \"#include <before.h>\\n\",\n"
    "     HEADER_FILE_COMMENT = \"/* the function */\\n\",\n"
    "     ADD_TO_INCLUDE_AFTER = \"#include <after.h>\\n\" ]]*/\n";

// Each text names itself, so that the composed text shows the order.
GeneratedTexts namedTexts() {
  GeneratedTexts texts;
  texts.taskName = "MyTask";
  texts.prologue = "#include <prologue.h>\n";
  texts.sharedConstructText = "#define SHARED 1\n";
  texts.utilityPrototypes = "static int utility(void);\n";
  texts.templatePrototypes = "static int Step(int x);\n";
  texts.signature = "int MyFunction(int x)\n{\n";
  texts.steps.localDeclarations = "\tint err = 0;\n";
  texts.steps.initCode = "    init();\n";
  texts.steps.bodyCode = "    CHECK(Step(x));\n";
  texts.copyOutCode = "    *out = x;\n";
  texts.steps.discardCode = "    discard();\n";
  texts.templateDefinitions = "static int Step(int x) { return x; }\n";
  texts.utilityDefinitions = "static int utility(void) { return 0; }\n";
  texts.headerPrototype = "int MyFunction(int x);\n";
  texts.errorVarName = "err";
  return texts;
}

TEST(OutputFilesTest, BannerIsFourLinesOf76Characters) {
  EXPECT_EQ(generatedFileBanner(), kBanner);
  // Four lines of 76 characters, each with its line feed: 4 * 77 = 308.
  EXPECT_EQ(generatedFileBanner().size(), 308u);
}

TEST(OutputFilesTest, IncludeGuardIsTheSanitisedUpperCaseTaskName) {
  // The space in "3D scan" is dropped and an underscore keeps the name from starting with a digit.
  // Nothing of "!?-" can stay, so a replacement name steps in; it ends with an underscore itself,
  // hence the two in a row. The last case shows that digits and underscores survive.
  const struct {
    const char* taskName;
    const char* guard;
  } cases[] = {
      {"MyTask", "MYTASK_INCLUDE"},
      {"3D scan", "_3DSCAN_INCLUDE"},
      {"!?-", "_INVALID_IDENTIFIER_REPLACED__INCLUDE"},
      {"mixed_Case9", "MIXED_CASE9_INCLUDE"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(includeGuard(c.taskName), c.guard) << c.taskName;
}

TEST(OutputFilesTest, SourceTextPutsEveryPieceInItsPlace) {
  TemplateFromText plain(kPlainTemplate);
  ASSERT_TRUE(plain.ok()) << plain.report();
  std::string source;
  composeSourceText(plain.file(), namedTexts(), source);
  EXPECT_EQ(source, std::string(kBanner) +
                        "#include <prologue.h>\n"
                        "#define SHARED 1\n"
                        "static int utility(void);\n"
                        "static int Step(int x);\n"
                        "\n"
                        "int MyFunction(int x)\n{\n"
                        "\tint err = 0;\n\n"
                        "    init();\n\n"
                        "    CHECK(Step(x));\n"
                        "    *out = x;\n\n"
                        "Error:\n"
                        "    discard();\n"
                        "\treturn err;\n"
                        "}\n\n"
                        "static int Step(int x) { return x; }\n"
                        "static int utility(void) { return 0; }\n");

  // Empty optional texts leave no blank lines; the slots and the preamble
  // come in where they belong.
  TemplateFromText withSlots(kTemplateWithSlots);
  ASSERT_TRUE(withSlots.ok()) << withSlots.report();
  GeneratedTexts texts = namedTexts();
  texts.filePreamble = "// Copyright";
  texts.steps.initCode.clear();
  texts.copyOutCode.clear();
  source.clear();
  composeSourceText(withSlots.file(), texts, source);
  EXPECT_EQ(source, "// Copyright\n" + std::string(kBanner) +
                        "#include <prologue.h>\n"
                        "#define SHARED 1\n"
                        "static int utility(void);\n"
                        "static int Step(int x);\n"
                        "\n"
                        "/* before */\n"
                        "int MyFunction(int x)\n{\n"
                        "\tint err = 0;\n\n"
                        "    CHECK(Step(x));\n"
                        "Failed:\n"
                        "    discard();\n"
                        "\treturn err;\n"
                        "}\n\n"
                        "/* after */\n"
                        "static int Step(int x) { return x; }\n"
                        "static int utility(void) { return 0; }\n");
}

TEST(OutputFilesTest, HeaderTextHasTheFixedLayout) {
  TemplateFromText plain(kPlainTemplate);
  ASSERT_TRUE(plain.ok()) << plain.report();
  std::string header;
  composeHeaderText(plain.file(), namedTexts(), header);
  EXPECT_EQ(header, std::string(kBanner) +
                        "#ifndef MYTASK_INCLUDE\n"
                        "#define MYTASK_INCLUDE\n"
                        "\n"
                        "#ifdef __cplusplus\n"
                        "\textern \"C\" {\n"
                        "#endif\n"
                        "\n"
                        "int MyFunction(int x);\n"
                        "\n"
                        "#ifdef __cplusplus\n"
                        "\t}\n"
                        "#endif\n"
                        "\n"
                        "#endif // ifndef MYTASK_INCLUDE\n");

  TemplateFromText withSlots(kTemplateWithSlots);
  ASSERT_TRUE(withSlots.ok()) << withSlots.report();
  GeneratedTexts texts = namedTexts();
  texts.filePreamble = "// Copyright";
  texts.taskName = "3D scan";
  header.clear();
  composeHeaderText(withSlots.file(), texts, header);
  EXPECT_EQ(header, "// Copyright\n" + std::string(kBanner) +
                        "#ifndef _3DSCAN_INCLUDE\n"
                        "#define _3DSCAN_INCLUDE\n"
                        "#include <before.h>\n"
                        "\n"
                        "#ifdef __cplusplus\n"
                        "\textern \"C\" {\n"
                        "#endif\n"
                        "\n"
                        "/* the function */\n"
                        "int MyFunction(int x);\n"
                        "\n"
                        "#include <after.h>\n"
                        "#ifdef __cplusplus\n"
                        "\t}\n"
                        "#endif\n"
                        "\n"
                        "#endif // ifndef _3DSCAN_INCLUDE\n");
}

TEST(OutputFilesTest, SourceWithoutErrorLabelFailsAndLeavesTheTextAlone) {
  TemplateFromText parsed(
      "/*[[ ERROR_TYPE = \"int\", ERROR_VARNAME = \"err\", ERROR_MACRO = \"CHECK\" ]]*/\n");
  ASSERT_TRUE(parsed.ok()) << parsed.report();
  std::string source = "kept";
  try {
    composeSourceText(parsed.file(), namedTexts(), source);
    FAIL() << "no exception";
  } catch (const RunFailure& failure) {
    EXPECT_EQ(failure.status, E_FAIL);
    EXPECT_EQ(failure.cause, "the template has no ERROR_LABEL directive, which generation needs");
  }
  EXPECT_EQ(source, "kept");
}

// Keeps the texts it receives, in order.
class RecordingReceiver : public TextReceiver {
 public:
  std::vector<std::string> calls;

  void receiveSource(const std::string& text) override { calls.push_back("source:" + text); }
  void receiveHeader(const std::string& text) override { calls.push_back("header:" + text); }
};

// A fresh folder of its own, removed with everything in it.
class OutputFolderTest : public ::testing::Test {
 protected:
  OutputFolderTest() {
    std::random_device random;
    // Two random numbers in the name make it unlikely that test processes running side by side
    // share a folder.
    folder = std::filesystem::temp_directory_path() /
             ("orvek_output_" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(folder);
  }
  ~OutputFolderTest() override { std::filesystem::remove_all(folder); }

  std::string pathOf(const std::string& name) const { return (folder / name).string(); }

  static std::string contents(const std::string& path) {
    // Binary mode keeps carriage returns as they are on disk; text mode would hide them on
    // Windows. A file that cannot be opened reads as an empty text.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }
  static void write(const std::string& path, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the caller goes on.
    std::ofstream(path, std::ios::binary) << text;
  }

  std::filesystem::path folder;
};

TEST_F(OutputFolderTest, ReceiverGetsBothTextsWithBareLineFeedsAndNoFileIsWritten) {
  RecordingReceiver target;
  writeOutput(&target, "int f;\n", "int f(void);\n", pathOf("x.c"), pathOf("x.h"));
  EXPECT_EQ(target.calls, (std::vector<std::string>{"source:int f;\n", "header:int f(void);\n"}));
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(OutputFolderTest, FilesAreReplacedWithCrLfOrBareLineFeeds) {
  const std::string source = pathOf("demo.c");
  const std::string header = pathOf("demo.h");
  write(source, std::string(kBanner) + "an older and much longer text than the new one\n");
  const std::string banner = kBanner;
  std::string bannerWithCrLf;
  for (const char c : banner)
    bannerWithCrLf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  writeOutput(nullptr, banner + "a\nb\n\n", banner + "h\n", source, header);
  EXPECT_EQ(contents(source), bannerWithCrLf + "a\r\nb\r\n\r\n");
  EXPECT_EQ(contents(header), bannerWithCrLf + "h\r\n");

  writeOutput(nullptr, banner + "a\nb\n\n", banner + "h\n", source, header, LineEnding::Lf);
  EXPECT_EQ(contents(source), banner + "a\nb\n\n");
  EXPECT_EQ(contents(header), banner + "h\n");
}

// The source and header are replaced as a pair: when either cannot be
// written, neither changes, whichever of them fails.
TEST_F(OutputFolderTest, APairThatCannotBeWrittenLeavesBothFilesAsTheyWere) {
  // Tests may run with every permission, so a path is made unwritable by
  // what it names, not by its mode.
  std::filesystem::create_directory(folder / "taken.c");
  std::filesystem::create_directory(folder / "taken.h");
  const std::string oldSource = std::string(kBanner) + "old source\n";
  const std::string oldHeader = std::string(kBanner) + "old header\r\n";
  const struct {
    std::string sourcePath;
    std::string headerPath;
    std::string expectedCause;
  } cases[] = {
      {pathOf("missing/demo.c"), pathOf("demo.h"),
       "cannot write the source file '" + pathOf("missing/demo.c") +
           "': No such file or directory"},
      {pathOf("taken.c"), pathOf("demo.h"),
       "cannot write the source file '" + pathOf("taken.c") + "': Is a directory"},
      {pathOf("demo.c"), pathOf("missing/demo.h"),
       "cannot write the header file '" + pathOf("missing/demo.h") +
           "': No such file or directory"},
      {pathOf("demo.c"), pathOf("taken.h"),
       "cannot write the header file '" + pathOf("taken.h") + "': Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expectedCause);
    write(pathOf("demo.c"), oldSource);
    write(pathOf("demo.h"), oldHeader);
    try {
      writeOutput(nullptr, "source\n", "header\n", c.sourcePath, c.headerPath);
      ADD_FAILURE() << "no exception";
    } catch (const RunFailure& failure) {
      EXPECT_EQ(failure.status, E_ACCESSDENIED);
      EXPECT_EQ(failure.cause, c.expectedCause);
    }
    EXPECT_EQ(contents(pathOf("demo.c")), oldSource);
    EXPECT_EQ(contents(pathOf("demo.h")), oldHeader);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()),
              4);  // no temporary file is left
  }
}

// A file without the banner is someone's own work, and an input of the run
// is never an output: both are refused unless asked for (the inputs
// always), and the pair stays as it was.
TEST_F(OutputFolderTest, FilesTheGeneratorDidNotWriteAndInputsAreRefused) {
  const std::string source = pathOf("demo.c");
  const std::string header = pathOf("demo.h");
  const std::string generated = std::string(kBanner) + "generated before\n";
  const std::string generatedWithCrLf = [] {
    std::string text;
    for (const char c : std::string(kBanner) + "generated before\n")
      text += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return text;
  }();
  struct Case {
    std::string description;
    std::string sourceOnDisk;
    std::string headerOnDisk;
    OutputRules rules;
    std::string expectedCause;  // empty: written
  };
  const std::string refusal =
      "': it exists and lacks the banner of a generated file, so the generator did not write "
      "it; it is left as it was";
  const Case cases[] = {
      {"both generated before", generated, generatedWithCrLf, {}, ""},
      {"a preamble above the banner", "/* (c) 2024 */\n" + generated, generated, {}, ""},
      {"an empty file", "", generated, {}, ""},
      {"a hand-written source",
       "int mine;\n",
       generated,
       {},
       "cannot write the source file '" + source + refusal},
      {"a hand-written header",
       generated,
       "#define MINE 1\n",
       {},
       "cannot write the header file '" + header + refusal},
      {"a hand-written header replaced when asked", generated, "#define MINE 1\n", {true, {}}, ""},
      {"the header is the template's include",
       generated,
       generated,
       {true, {{header, "the header 'demo.h' that the template includes, which the run reads"}}},
       "cannot write the header file '" + header +
           "': it is the header 'demo.h' that the template includes, which the run reads"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    write(source, c.sourceOnDisk);
    write(header, c.headerOnDisk);
    try {
      writeOutput(nullptr, "new\n", "new header\n", source, header, LineEnding::Lf, c.rules);
      EXPECT_EQ(c.expectedCause, "");
      EXPECT_EQ(contents(source), "new\n");
      EXPECT_EQ(contents(header), "new header\n");
    } catch (const RunFailure& failure) {
      EXPECT_EQ(failure.status, E_ACCESSDENIED);
      EXPECT_EQ(failure.cause, c.expectedCause);
      EXPECT_EQ(contents(source), c.sourceOnDisk);
      EXPECT_EQ(contents(header), c.headerOnDisk);
    }
  }
}

}  // namespace
}  // namespace CCodeGenerator
