#include "host/lsp/text_document.h"

#include <gtest/gtest.h>

#include "host/lsp/file_uri.h"

namespace OrvekHost {
namespace {

// Positions count lines from 0 and characters in UTF-16 code units: "é" is
// one unit in two bytes, "😀" two in four; a CR LF ends a line as LF does.
TEST(TextDocumentTest, PositionsCountUtf16CodeUnits) {
  const TextDocument document("file:///t.c", "/t.c", "a\xC3\xA9\xF0\x9F\x98\x80z\r\nsecond\n", 1);
  struct Case {
    size_t offset;
    int line;
    int character;
  };
  const Case cases[] = {{0, 0, 0}, {1, 0, 1},  {3, 0, 2},  {7, 0, 4},
                        {8, 0, 5}, {10, 1, 0}, {16, 1, 6}, {17, 2, 0}};
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.offset);
    EXPECT_EQ(document.position(testCase.offset),
              (nlohmann::json{{"line", testCase.line}, {"character", testCase.character}}));
    EXPECT_EQ(document.offsetOf(testCase.line, testCase.character), testCase.offset);
  }
  // Past a line's end is its end (before the CR LF); past the last line the end.
  EXPECT_EQ(document.offsetOf(0, 99), 8u);
  EXPECT_EQ(document.offsetOf(9, 0), 17u);
  // Inside a character that takes two units: the character's start.
  EXPECT_EQ(document.offsetOf(0, 3), 7u);
  EXPECT_EQ(document.offsetOfLineColumn(2, 3), 12u);
}

TEST(FileUriTest, PathsAndUrisGoBothWays) {
  EXPECT_EQ(pathOfFileUri("file:///home/me/a%20b%23.c"), "/home/me/a b#.c");
  EXPECT_EQ(pathOfFileUri("file://localhost/t.c"), "/t.c");
  EXPECT_EQ(pathOfFileUri("file://elsewhere/t.c"), std::nullopt);
  EXPECT_EQ(pathOfFileUri("untitled:1"), std::nullopt);
  EXPECT_EQ(fileUriOf("/home/me/a b#\xC3\xA9.c"), "file:///home/me/a%20b%23%C3%A9.c");
  EXPECT_EQ(pathOfFileUri(fileUriOf("/x/%y z")), "/x/%y z");
}

}  // namespace
}  // namespace OrvekHost
