// Golden-file comparison for tests of generated text: the actual bytes are
// compared with a checked-in expected file, a mismatch is shown as a byte
// diff, and ORVEK_UPDATE_GOLDEN=1 rewrites the expected file instead.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace orvek_testing {

inline std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline bool fileExists(const std::string& path) {
  return std::ifstream(path).good();
}

// One byte as it reads in a diff: printable ASCII as itself, the rest escaped.
inline std::string showByte(unsigned char c) {
  if (c == '\n')
    return "\\n";
  if (c == '\r')
    return "\\r";
  if (c == '\t')
    return "\\t";
  if (c >= 0x20 && c < 0x7f)
    return std::string(1, static_cast<char>(c));
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "\\x%02x", c);
  return buffer;
}

inline std::string showBytes(const std::string& text, size_t from, size_t count) {
  std::string shown;
  for (size_t i = from; i < text.size() && i < from + count; ++i) {
    shown += showByte(static_cast<unsigned char>(text[i]));
  }
  return shown;
}

// Describes the first difference: its offset, line and column, and the bytes
// around it on both sides.
inline std::string byteDiff(const std::string& expected, const std::string& actual) {
  const auto mismatch =
      std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
  const size_t offset = static_cast<size_t>(mismatch.first - expected.begin());
  const size_t line = 1 + std::count(expected.begin(), expected.begin() + offset, '\n');
  const size_t lineStart = expected.rfind('\n', offset == 0 ? 0 : offset - 1);
  const size_t column =
      lineStart == std::string::npos || offset == 0 ? offset + 1 : offset - lineStart;
  const size_t from = offset > 40 ? offset - 40 : 0;
  std::ostringstream out;
  out << "first difference at byte " << offset << " (line " << line << ", column " << column
      << "); expected " << expected.size() << " bytes, actual " << actual.size() << " bytes\n"
      << "  expected: ..." << showBytes(expected, from, 100) << "\n"
      << "  actual:   ..." << showBytes(actual, from, 100) << "\n";
  return out.str();
}

// Compares `actual` with the file at `expectedPath` (relative to the source
// tree's root).
inline void expectMatchesGolden(const std::string& actual, const std::string& expectedPath) {
  const std::string path = std::string(ORVEK_SOURCE_DIR) + "/" + expectedPath;
  const char* update = std::getenv("ORVEK_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    std::ofstream(path, std::ios::binary) << actual;
    return;
  }
  ASSERT_TRUE(fileExists(path)) << "missing expected file " << expectedPath
                                << "; create it with ORVEK_UPDATE_GOLDEN=1";
  const std::string expected = readBytes(path);
  EXPECT_TRUE(expected == actual)
      << "output differs from " << expectedPath << "\n"
      << byteDiff(expected, actual)
      << "If the new output is right, regenerate the expected file with\n"
      << "  ORVEK_UPDATE_GOLDEN=1 build/orvek_tests --gtest_filter='"
      << ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() << ".*'";
}

}  // namespace orvek_testing
