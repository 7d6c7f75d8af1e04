#include "platform/save_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/narrow_text.h"

namespace CCodeGenerator {
namespace {

// Runs each case in a fresh working folder, so that relative answers and
// existing files are under the test's control.
class SaveDialogTest : public ::testing::Test {
 protected:
  SaveDialogTest() : previous(std::filesystem::current_path()) {
    std::random_device random;
    folder = std::filesystem::temp_directory_path() /
             ("orvek_dialog_" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(folder / "sub");
    std::filesystem::current_path(folder);
  }
  ~SaveDialogTest() override {
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
  }

  // The dialog's answer for the typed lines, "" when it was cancelled.
  std::string choose(const std::string& typed, const SaveDialogSettings& settings = {}) {
    std::istringstream answers(typed);
    prompts.str("");
    std::u16string path = u"untouched";
    if (!chooseSaveFile(settings, path, answers, prompts))
      return path == u"untouched" ? "" : "cancelled, but the path changed";
    std::string narrow;
    utf16ToNarrow(std::u16string_view(path), narrow);
    return narrow;
  }

  std::string inFolder(const std::string& name) const { return (folder / name).string(); }

  std::filesystem::path previous;
  std::filesystem::path folder;
  std::ostringstream prompts;
};

TEST_F(SaveDialogTest, AnswersBecomeFullPathsWithTheDefaultExtension) {
  const struct {
    std::string typed;
    std::string chosen;
  } cases[] = {
      {"\n", inFolder("GeneratedCode.c")},        {"demo\n", inFolder("demo.c")},
      {"  demo.txt \r\n", inFolder("demo.txt")},  {"sub/deep.c\n", inFolder("sub/deep.c")},
      {"sub\n", inFolder("sub/GeneratedCode.c")}, {"./sub/../out.c\n", inFolder("out.c")},
      {"/elsewhere/x\n", "/elsewhere/x.c"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(choose(c.typed), c.chosen) << c.typed;
  EXPECT_EQ(prompts.str(), "Save File As\nFile name [GeneratedCode.c]: ");
}

TEST_F(SaveDialogTest, ExistingFileIsReplacedOnlyWhenTheUserAgrees) {
  std::ofstream(folder / "demo.c") << "old";
  EXPECT_EQ(choose("demo\ny\n"), inFolder("demo.c"));
  EXPECT_EQ(prompts.str(), "Save File As\nFile name [GeneratedCode.c]: " + inFolder("demo.c") +
                               " already exists.\nDo you want to replace it? [y/N]: ");
  EXPECT_EQ(choose("demo.c\nYes\n"), inFolder("demo.c"));
  EXPECT_EQ(choose("demo.c\nn\n"), "");
  EXPECT_EQ(choose("demo.c\n\n"), "");
  EXPECT_EQ(choose("demo.c\n"), "");  // end of input
}

// The question names the files the caller will write for the path, not the
// name as typed: "X.C" writes "X.C.c" and "X.C.h".
TEST_F(SaveDialogTest, TheQuestionNamesTheFilesThatWillBeWritten) {
  SaveDialogSettings settings;
  settings.filesWritten = [](const std::string& chosen) {
    return std::vector<std::string>{chosen + ".c", chosen + ".h"};
  };
  const std::string asked = "Save File As\nFile name [GeneratedCode.c]: ";
  std::ofstream(folder / "X.C") << "typed name, never written";
  EXPECT_EQ(choose("X.C\n", settings), inFolder("X.C"));
  EXPECT_EQ(prompts.str(), asked);

  std::ofstream(folder / "X.C.h") << "old";
  EXPECT_EQ(choose("X.C\nn\n", settings), "");
  EXPECT_EQ(prompts.str(),
            asked + inFolder("X.C.h") + " already exists.\nDo you want to replace it? [y/N]: ");

  std::ofstream(folder / "X.C.c") << "old";
  EXPECT_EQ(choose("X.C\ny\n", settings), inFolder("X.C"));
  EXPECT_EQ(prompts.str(), asked + inFolder("X.C.c") + " and " + inFolder("X.C.h") +
                               " already exist.\nDo you want to replace them? [y/N]: ");
}

TEST_F(SaveDialogTest, EndOfInputOrNoTerminalCancels) {
  EXPECT_EQ(choose(""), "");
  EXPECT_EQ(prompts.str(), "Save File As\nFile name [GeneratedCode.c]: \n");
  std::u16string path = u"untouched";
  EXPECT_FALSE(chooseSaveFileOnTerminal(SaveDialogSettings{}, inFolder("no/tty"), path));
  EXPECT_EQ(path, u"untouched");
}

}  // namespace
}  // namespace CCodeGenerator
