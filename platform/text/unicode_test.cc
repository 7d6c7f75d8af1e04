/*
 * Checks the conversions in both directions, first with tables of exact results, then with a round
 * trip over every scalar value. The tables fix the actual bytes and the number of replacement
 * characters. The round trip alone could not do that, because an error shared by both directions
 * would cancel out.
 */
#include "platform/text/unicode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace CCodeGenerator {
namespace {

// One conversion toward UTF-8; `what` names the case in a failure message.
struct Utf16Case {
  const char* what;
  std::u16string utf16;
  std::string utf8;
};

TEST(UnicodeTest, Utf16ToUtf8) {
  const std::vector<Utf16Case> cases = {
      {"empty", u"", ""},
      {"ASCII", u"abc", "abc"},
      {"a NUL inside a counted text", std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
      {"the last of each length", u"\u007F\u07FF\uFFFF", "\x7F\xDF\xBF\xEF\xBF\xBF"},
      {"the first of each length", u"\u0080\u0800", "\xC2\x80\xE0\xA0\x80"},
      {"a pair", u"\U0001F600", "\xF0\x9F\x98\x80"},
      {"the highest pair", u"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
      {"a lone high surrogate", {u'x', 0xD800, u'y'}, "x\xEF\xBF\xBDy"},
      {"a lone low surrogate", {u'x', 0xDC00, u'y'}, "x\xEF\xBF\xBDy"},
      {"a high surrogate at the end", {u'x', 0xDBFF}, "x\xEF\xBF\xBD"},
      {"low before high", {0xDC00, 0xD800}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"two highs then a low", {0xD800, 0xD800, 0xDC00}, "\xEF\xBF\xBD\xF0\x90\x80\x80"},
  };
  for (const Utf16Case& each : cases) {
    SCOPED_TRACE(each.what);
    EXPECT_EQ(toUtf8(std::u16string_view(each.utf16)), each.utf8);
  }
}

TEST(UnicodeTest, TerminatedUtf16EndsAtItsNulAndNullIsEmpty) {
  EXPECT_EQ(toUtf8(static_cast<const char16_t*>(nullptr)), "");
  EXPECT_EQ(toUtf8(u""), "");
  // The first NUL falls between the halves of a pair, so the text ends with an unpaired 0xD83D and
  // the 0xDE00 behind it is not read.
  const char16_t cut[] = {u'a', 0xD83D, 0, 0xDE00, 0};
  EXPECT_EQ(toUtf8(cut), "a\xEF\xBF\xBD");
}

// The same for the other direction, with the input again before the expected result.
struct Utf8Case {
  const char* what;
  std::string utf8;
  std::u16string utf16;
};

TEST(UnicodeTest, Utf8ToUtf16) {
  // A string object, not a literal, so that the expected texts can be joined with +.
  const std::u16string r(1, u'\uFFFD');
  // The number of replacements matters in the malformed cases. After E0 the second byte must be at
  // least A0, so E0 80 80 breaks off at once and each of its three bytes gives one U+FFFD. F0 9F
  // 98 is a valid beginning as far as it goes, so its three bytes together give just one.
  const std::vector<Utf8Case> cases = {
      {"empty", "", u""},
      {"ASCII with a NUL", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
      {"each length", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", u"a\u00E9\u20AC\U0001F600"},
      {"the limits", "\xC2\x80\xEF\xBF\xBF\xF4\x8F\xBF\xBF", u"\u0080\uFFFF\U0010FFFF"},
      {"a stray continuation byte", "a\x80z", u"a" + r + u"z"},
      {"bytes that begin nothing", "\xC0\xC1\xF5\xFF", r + r + r + r},
      {"an overlong form", "\xE0\x80\x80", r + r + r},
      {"an overlong pair", "\xC0\xAF", r + r},
      {"an encoded surrogate", "\xED\xA0\x80", r + r + r},
      {"the last before the surrogates", "\xED\x9F\xBF", u"\uD7FF"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
      {"a sequence cut by another lead",
       "\xE2\x82"
       "a",
       r + u"a"},
      {"a sequence cut by the end", "z\xF0\x9F\x98", u"z" + r},
      {"a lead at the end", "z\xC3", u"z" + r},
      {"a cut sequence then a whole one", "\xE2\xC3\xA9", r + u"\u00E9"},
  };
  for (const Utf8Case& each : cases) {
    SCOPED_TRACE(each.what);
    EXPECT_EQ(fromUtf8(each.utf8), each.utf16);
  }
}

TEST(UnicodeTest, EveryScalarValueGoesThereAndBack) {
  for (char32_t character = 0; character <= 0x10FFFF; ++character) {
    // Surrogates cannot stand alone in valid text, so they would come back as U+FFFD.
    if (!isScalarValue(character))
      continue;
    std::u16string utf16;
    appendUtf16(character, utf16);
    const std::string utf8 = toUtf8(std::u16string_view(utf16));
    // ASSERT stops at the first mismatch instead of reporting up to a million; the cast prints the
    // code point as a number.
    ASSERT_EQ(fromUtf8(utf8), utf16) << static_cast<uint32_t>(character);
  }
}

}  // namespace
}  // namespace CCodeGenerator
