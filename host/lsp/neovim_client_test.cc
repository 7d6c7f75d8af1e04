// A real client: Neovim run headless, its built-in LSP client driven by
// testdata/lsp/neovim_client.lua, receives the server's diagnostics and a
// completion.  Skipped, saying so, where Neovim is not installed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "testsupport/golden.h"
#include "testsupport/program_run.h"

namespace {

// The path of `name` in $PATH, empty when it is in none of its folders.
std::string onPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return "";
}

TEST(NeovimClientTest, ReceivesTheDiagnosticsAndACompletion) {
  const std::string neovim = onPath("nvim");
  if (neovim.empty())
    GTEST_SKIP() << "Neovim (nvim) is not installed; tools/install-deps installs Debian's neovim";
  const orvek_testing::ScratchFolder folder;
  ASSERT_FALSE(folder.path().empty());
  folder.write("scale.c", orvek_testing::readBytes(std::string(ORVEK_SOURCE_DIR) +
                                                   "/testdata/install/consumer/scale.c"));
  const std::string task =
      R"({"steps": [{"template": "scale.c", "function": "Scale", "values": {"gian": 2}}]})";
  folder.write("task.json", task + "\n");

  orvek_testing::RunOptions options;
  options.extraEnvironment = {
      "ORVEK_CODEGEN=" + std::string(ORVEK_CODEGEN_PATH), "ORVEK_TASK=" + folder.file("task.json"),
      "ORVEK_OUT=" + folder.file("received.txt"),         "HOME=" + folder.path(),
      "XDG_STATE_HOME=" + folder.file("state"),           "XDG_CACHE_HOME=" + folder.file("cache")};
  options.workingDirectory = folder.path();
  options.mergeErrorIntoOut = true;
  const orvek_testing::ProgramRun run = orvek_testing::runProgram(
      neovim,
      {"--headless", "-u", "NONE", "-i", "NONE", "-n", "-c",
       "luafile " + std::string(ORVEK_SOURCE_DIR) + "/testdata/lsp/neovim_client.lua"},
      options);
  EXPECT_EQ(run.exitStatus, 0) << run.out;
  const size_t start = task.find("\"gian\"");
  EXPECT_EQ(orvek_testing::readBytes(folder.file("received.txt")),
            "diagnostic 0:" + std::to_string(start) + "-0:" + std::to_string(start + 9) +
                " 1 the template function \"Scale\" of step 0 has no parameter \"gian\"; did you "
                "mean \"gain\"?\n"
                "completion Scale\n")
      << run.out;
}

}  // namespace
