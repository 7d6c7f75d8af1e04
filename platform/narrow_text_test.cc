#include "platform/narrow_text.h"

#include <gtest/gtest.h>

#include "testsupport/ctype_locale.h"

#include <climits>
#include <clocale>
#include <cwchar>
#include <string>
#include <vector>

namespace {

using orvek_testing::CtypeLocale;

TEST(NarrowTextTest, Utf8Locale) {
  CtypeLocale locale("C.UTF-8");
  ASSERT_TRUE(locale.active);
  std::string narrow;
  utf16ToNarrow(u"a\u00e9\u20ac\U0001F600", narrow);
  EXPECT_EQ(narrow, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  // Unpaired surrogates have no character.
  const char16_t lone[] = {u'x', 0xD800, u'y', 0xDC00, 0};
  utf16ToNarrow(lone, narrow);
  EXPECT_EQ(narrow, "x?y?");

  std::u16string wide;
  narrowToUtf16("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", wide);
  EXPECT_EQ(wide, u"a\u00e9\u20ac\U0001F600");
  narrowToUtf16("b\xFFz\xC3", wide);  // an invalid byte and a cut sequence
  EXPECT_EQ(wide, u"b?z?");
}

TEST(NarrowTextTest, CLocaleReplacesWhatAsciiCannotHold) {
  CtypeLocale locale("C");
  ASSERT_TRUE(locale.active);
  std::string narrow;
  utf16ToNarrow(u"caf\u00e9 \u20ac", narrow);
  EXPECT_EQ(narrow, "caf? ?");
}

// Character by character with the C library, as the conversion is defined:
// what the codeset cannot hold, and an unpaired surrogate, becomes '?'.
std::string narrowedOneByOne(std::u16string_view text) {
  std::string out;
  std::mbstate_t state{};
  char bytes[MB_LEN_MAX];
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t character = text[i];
    const bool high = text[i] >= 0xD800 && text[i] <= 0xDBFF;
    if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      character = 0x10000 + ((character - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (character >= 0xD800 && character <= 0xDFFF) {
      character = U'?';
    }
    const size_t length = std::wcrtomb(bytes, static_cast<wchar_t>(character), &state);
    if (length == static_cast<size_t>(-1)) {
      state = std::mbstate_t{};
      out += '?';
    } else {
      out.append(bytes, length);
    }
  }
  return out;
}

// Whole texts convert as their characters one by one would, in both locales
// and whatever the mix: ASCII alone, characters the codeset lacks in the
// middle or at either end, NUL characters between them, long texts.
TEST(NarrowTextTest, WholeTextsConvertAsCharacterByCharacter) {
  const char16_t lone[] = {u'a', 0xDBFF, 0, u'b', 0xDC00, 0xD800};
  std::u16string longMix;
  for (int i = 0; i < 500; ++i) {
    longMix += (i % 7 == 0) ? u"\u00e9" : (i % 11 == 0) ? std::u16string(1, u'\0') : u"xy";
  }
  const std::vector<std::u16string> texts = {
      u"",
      u"samples_9981",
      u"\u00e9t\u00e9",
      u"caf\u00e9 \u20ac!",
      std::u16string(u"\u00e9\0x\U0001F600\0", 5),
      std::u16string(u"\0\0a", 3),
      std::u16string(lone, 6),
      std::u16string(300, u'q') + u"\u4e2d",
      longMix,
  };
  for (const char* name : {"C", "C.UTF-8"}) {
    CtypeLocale locale(name);
    ASSERT_TRUE(locale.active) << name;
    for (const std::u16string& text : texts) {
      std::string narrow = "stale";
      utf16ToNarrow(text, narrow);
      EXPECT_EQ(narrow, narrowedOneByOne(text)) << name << ", text of " << text.size();
    }
  }
}

TEST(NarrowTextTest, NullEmptyAndEmbeddedNul) {
  std::string narrow = "stale";
  utf16ToNarrow(static_cast<const char16_t*>(nullptr), narrow);
  EXPECT_EQ(narrow, "");
  utf16ToNarrow(std::u16string_view(u"a\0b", 3), narrow);
  EXPECT_EQ(narrow, std::string("a\0b", 3));
  std::u16string wide = u"stale";
  narrowToUtf16(std::string_view("a\0b", 3), wide);
  EXPECT_EQ(wide, std::u16string(u"a\0b", 3));
  narrowToUtf16("", wide);
  EXPECT_EQ(wide, u"");
}

}  // namespace
