#include "host/commands/line_diff.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace OrvekHost {
namespace {

// "1\n2\n...\nN\n" with the lines in `changed` replaced by "xK".
std::string numbered(int count, const std::vector<int>& changed = {}) {
  std::string text;
  for (int line = 1; line <= count; ++line) {
    bool isChanged = false;
    for (const int c : changed)
      isChanged = isChanged || c == line;
    text += (isChanged ? "x" : "") + std::to_string(line) + "\n";
  }
  return text;
}

TEST(LineDiffTest, HunksAsDiffWritesThem) {
  struct Case {
    std::string description;
    std::string before;
    std::string after;
    std::string expected;  // without the two label lines
  };
  const Case cases[] = {
      {"equal texts", numbered(5), numbered(5), ""},
      {"one changed line with three lines around it", numbered(10), numbered(10, {5}),
       "@@ -2,7 +2,7 @@\n 2\n 3\n 4\n-5\n+x5\n 6\n 7\n 8\n"},
      {"changes six lines apart share a hunk", numbered(12), numbered(12, {2, 9}),
       "@@ -1,12 +1,12 @@\n 1\n-2\n+x2\n 3\n 4\n 5\n 6\n 7\n 8\n-9\n+x9\n 10\n 11\n 12\n"},
      {"changes seven lines apart do not", numbered(13), numbered(13, {2, 10}),
       "@@ -1,5 +1,5 @@\n 1\n-2\n+x2\n 3\n 4\n 5\n"
       "@@ -7,7 +7,7 @@\n 7\n 8\n 9\n-10\n+x10\n 11\n 12\n 13\n"},
      {"lines added at the start", "a\nb\n", "new\na\nb\n", "@@ -1,2 +1,3 @@\n+new\n a\n b\n"},
      {"a line removed at the end", "a\nb\nc\n", "a\nb\n", "@@ -1,3 +1,2 @@\n a\n b\n-c\n"},
      {"a single line: its count is left out", "a\n", "b\n", "@@ -1 +1 @@\n-a\n+b\n"},
      {"from nothing", "", "a\nb\n", "@@ -0,0 +1,2 @@\n+a\n+b\n"},
      {"to nothing", "a\n", "", "@@ -1 +0,0 @@\n-a\n"},
      {"a missing last line feed is marked", "a\nb", "a\nb\n",
       "@@ -1,2 +1,2 @@\n a\n-b\n\\ No newline at end of file\n+b\n"},
      {"carriage returns belong to their lines", "a\r\nb\r\n", "a\r\nc\r\n",
       "@@ -1,2 +1,2 @@\n a\r\n-b\r\n+c\r\n"},
      {"the shortest edit", "a\nb\nc\na\nb\nb\na\n", "c\nb\na\nb\na\nc\n",
       "@@ -1,7 +1,6 @@\n-a\n-b\n c\n+b\n a\n b\n-b\n a\n+c\n"},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.description);
    const std::string diff = unifiedDiff(testCase.before, testCase.after, "old", "new");
    EXPECT_EQ(diff, testCase.expected.empty() ? "" : "--- old\n+++ new\n" + testCase.expected);
  }
}

// Applies a diff made with the labels "old" and "new" to `before`.
std::string applied(const std::string& before, const std::string& diff) {
  std::vector<std::string> lines;
  std::istringstream in(before);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  std::vector<std::string> result;
  size_t next = 0;  // the next line of `before` not yet copied
  std::istringstream hunks(diff);
  std::string line;
  std::getline(hunks, line);  // --- old
  std::getline(hunks, line);  // +++ new
  while (std::getline(hunks, line)) {
    if (line.rfind("@@ -", 0) == 0) {
      const size_t start = std::stoul(line.substr(4));
      const size_t comma = line.find(',');
      const bool empty = comma < line.find(' ', 4) && line.substr(comma, 3) == ",0 ";
      const size_t first = empty ? start : start - 1;
      while (next < first)
        result.push_back(lines[next++]);
    } else if (line[0] == ' ') {
      EXPECT_EQ(lines.at(next), line.substr(1));
      result.push_back(lines[next++]);
    } else if (line[0] == '-') {
      EXPECT_EQ(lines.at(next), line.substr(1));
      ++next;
    } else if (line[0] == '+') {
      result.push_back(line.substr(1));
    }
  }
  while (next < lines.size())
    result.push_back(lines[next++]);
  std::string text;
  for (const std::string& kept : result)
    text += kept + "\n";
  return text;
}

// Random edits of a text, small and large; past some thousands of changed
// lines the diff shows the middle replaced whole, and still applies.
TEST(LineDiffTest, EveryDiffTurnsTheFirstTextIntoTheSecond) {
  std::mt19937 random(7);
  for (const int lines : {20, 400, 6000}) {
    for (const int percentChanged : {5, 50, 100}) {
      SCOPED_TRACE(std::to_string(lines) + " lines, " + std::to_string(percentChanged) + "%");
      std::string before;
      std::string after;
      for (int i = 0; i < lines; ++i) {
        const std::string line = "line " + std::to_string(random() % 50) + "\n";
        const bool change = static_cast<int>(random() % 100) < percentChanged;
        before += line;
        if (!change) {
          after += line;
        } else if (random() % 2 == 0) {
          after += "new " + line;  // replaced
        } else if (random() % 2 == 0) {
          after += line + "added\n";
        }  // else removed
      }
      const std::string diff = unifiedDiff(before, after, "old", "new");
      EXPECT_EQ(applied(before, diff), after);
      EXPECT_EQ(unifiedDiff(before, before, "old", "new"), "");
    }
  }
}

}  // namespace
}  // namespace OrvekHost
