#include "platform/narrow_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

// Switches LC_CTYPE for one test and restores it afterwards.
class CtypeLocale {
 public:
  explicit CtypeLocale(const char* name) : previous_(std::setlocale(LC_CTYPE, nullptr)) {
    active = std::setlocale(LC_CTYPE, name) != nullptr;
  }
  ~CtypeLocale() { std::setlocale(LC_CTYPE, previous_.c_str()); }

  bool active = false;

 private:
  std::string previous_;
};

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
