/*
 * Runs both reports of a template file and compares their text with expected files, or with a
 * literal for a file that does not exist. The streams are string streams, so nothing goes to
 * standard output.
 */
#include "frontend/parse_dump.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "testsupport/golden.h"

namespace CCodeGenerator {
namespace {

// Reports start with the template's path as given, so every case parses its
// fixture by a path relative to the source tree's root.
class ParseDumpGolden : public ::testing::TestWithParam<const char*> {
 protected:
  // The working directory belongs to the whole process, so it stays changed for tests that run
  // later.
  void SetUp() override { std::filesystem::current_path(ORVEK_SOURCE_DIR); }
};

// The case "empty" parses testdata/frontend/empty.c and compares with empty.check and empty.dump.
TEST_P(ParseDumpGolden, CheckAndDumpMatchExpectedFiles) {
  const std::string base = std::string("testdata/frontend/") + GetParam();
  std::ostringstream check;
  parseFileAndReport(base + ".c", check);
  orvek_testing::expectMatchesGolden(check.str(), base + ".check");
  std::ostringstream dump;
  parseFileAndDisplayResults(base + ".c", dump);
  orvek_testing::expectMatchesGolden(dump.str(), base + ".dump");
}

// A new name here needs all three files: the .c source and both expected texts.
INSTANTIATE_TEST_SUITE_P(Templates, ParseDumpGolden,
                         ::testing::Values("empty", "exclude_mode", "prologue_mode",
                                           "eleven_errors", "lexical_after_errors"));

// The path appears once as the report's heading and once inside the message, and both reports must
// agree on it.
TEST(ParseDump, MissingFileReportsItsPathTwice) {
  const std::string expected = "no/such/file.c:\ncouldn't find input file: no/such/file.c\n";
  std::ostringstream check;
  parseFileAndReport("no/such/file.c", check);
  EXPECT_EQ(check.str(), expected);
  std::ostringstream dump;
  parseFileAndDisplayResults("no/such/file.c", dump);
  EXPECT_EQ(dump.str(), expected);
}

}  // namespace
}  // namespace CCodeGenerator
