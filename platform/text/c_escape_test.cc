#include "platform/text/c_escape.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace CCodeGenerator {
namespace {

struct Case {
  std::string text;
  std::string forPeople;    // QuestionMarks::asTheyAre
  std::string forCompiler;  // QuestionMarks::noTrigraphs
};

TEST(CEscapeTest, EscapedTexts) {
  const std::vector<Case> cases = {
      {"", "", ""},
      {"plain text", "plain text", "plain text"},
      {"a\"b\\c", "a\\\"b\\\\c", "a\\\"b\\\\c"},
      {"\r\n\t", "\\r\\n\\t", "\\r\\n\\t"},
      // Three octal digits, so that a digit after the escape stays a digit.
      {std::string("\0"
                   "1",
                   2),
       "\\0001", "\\0001"},
      {"\x01\x1F\x7F", "\\001\\037\\177", "\\001\\037\\177"},
      {"\v\f\a", "\\013\\014\\007", "\\013\\014\\007"},
      // Bytes of UTF-8 characters are no control bytes.
      {"caf\xC3\xA9 \x80\xFF", "caf\xC3\xA9 \x80\xFF", "caf\xC3\xA9 \x80\xFF"},
      {"?", "?", "?"},
      {"?\?=", "?\?=", "?\\?="},  // a trigraph
      {"???", "???", "?\\?\\?"},
      {"?\"?", "?\\\"?", "?\\\"?"},
      {"'", "'", "'"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.text);
    std::string out = "<";
    appendCEscaped(each.text, QuestionMarks::asTheyAre, out);
    EXPECT_EQ(out, "<" + each.forPeople);
    out = "<";
    appendCEscaped(each.text, QuestionMarks::noTrigraphs, out);
    EXPECT_EQ(out, "<" + each.forCompiler);
  }
}

}  // namespace
}  // namespace CCodeGenerator
