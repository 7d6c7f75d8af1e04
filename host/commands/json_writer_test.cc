// The streaming writer gives byte for byte what jsonDocumentText gives for
// the same tree: the layout, the escapes and the replacement of every byte
// that is not UTF-8.
#include "host/commands/json_writer.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "host/commands/json_document.h"

namespace {

using nlohmann::ordered_json;

std::string streamed(const ordered_json& tree) {
  std::ostringstream out;
  OrvekHost::JsonWriter writer(out);
  writer.value(tree);
  writer.finish();
  return out.str();
}

TEST(JsonWriterTest, EscapesAndReplacesAsTheTreeDoes) {
  const std::vector<std::string> texts = {
      "",
      "plain text",
      "\"quoted\" and \\back\\slashed\\",
      std::string("\0\x01\x08\x09\x0A\x0B\x0C\x0D\x1F\x20\x7F", 11),
      "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF",   // valid, up to U+10FFFF
      "\x80 \xBF \xC0\x80 \xC1\xBF \xF5\x80 \xFF",                    // no character starts so
      "\xE0\x80\x80 \xE0\x9F\xBF \xF0\x80\x80\x80 \xF0\x8F\xBF\xBF",  // overlong forms
      "\xED\xA0\x80 \xED\xBF\xBF \xF4\x90\x80\x80",                   // surrogates, above U+10FFFF
      "\xC3 \xE2\x82 \xF0\x9F\x98 x",                                 // cut short by a blank
      "\xE2\x82\xE2\x82\xAC\xC3\xC3\xA9",                             // cut short by a new start
      "ends cut short \xF0\x9F\x98",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(testing::PrintToString(text));
    const ordered_json tree = text;
    EXPECT_EQ(streamed(tree), OrvekHost::jsonDocumentText(tree));
  }
  // Every pair of bytes, which covers every lead byte followed by every
  // possible second byte, in the middle of a text and at its end.
  std::string pairs;
  for (int first = 0; first < 256; ++first) {
    for (int second = 0; second < 256; ++second) {
      pairs = {static_cast<char>(first), static_cast<char>(second)};
      const ordered_json tree = ordered_json::array({pairs + "\xA9x", pairs});
      ASSERT_EQ(streamed(tree), OrvekHost::jsonDocumentText(tree))
          << "bytes " << first << " " << second;
    }
  }
}

TEST(JsonWriterTest, LaysOutNestedValuesAsTheTreeDoes) {
  const ordered_json tree = ordered_json::parse(R"({
    "empty object": {}, "empty array": [], "numbers": [0, -1, 9223372036854775807, 2.5],
    "literals": [true, false, null],
    "nested": [[[]], [{}], {"a": {"b": [1, {"c": "d"}]}}, [[1, 2], []]],
    "last": "line\nbreak"})");
  EXPECT_EQ(streamed(tree), OrvekHost::jsonDocumentText(tree));
  EXPECT_EQ(streamed(ordered_json::object()), "{}\n");
  EXPECT_EQ(streamed(ordered_json::array()), "[]\n");
}

// Texts longer than the buffer leave it whole, in order.
TEST(JsonWriterTest, WritesTextsLargerThanItsBuffer) {
  ordered_json tree = ordered_json::array();
  for (int i = 0; i < 40; ++i) {
    tree.push_back(std::string(static_cast<size_t>(5000 * i), static_cast<char>('a' + i % 26)));
  }
  EXPECT_EQ(streamed(tree), OrvekHost::jsonDocumentText(tree));
}

}  // namespace
