#include "platform/text/ascii.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace CCodeGenerator {
namespace {

struct NamePair {
  std::string a;
  std::string b;
  int order;  // of a against b ignoring case: -1, 0 or 1
};

// The letters fold and nothing else does: not the bytes beside them ('@' is
// 'A' - 1, '[' is 'Z' + 1, '`' and '{' the same beside the small letters),
// whose values differ from those of a letter pair by the same case bit, and
// not the bytes of other characters.
const std::vector<NamePair> kPairs = {
    {"", "", 0},
    {"Step_1", "sTEP_1", 0},
    {"AZ", "az", 0},
    {"@", "`", -1},
    {"[", "{", -1},
    {"]", "}", -1},
    {"\xC4", "\xE4", -1},          // Ä and ä in Latin-1
    {"\xC3\x84", "\xC3\xA4", -1},  // in UTF-8
    {"a", "B", -1},
    {"B", "a", 1},
    {"_", "a", -1},  // '_' is 95, between the two cases, and folds to nothing
    {"Z", "_", 1},
    {"ab", "ABC", -1},
    {"abc", "AB", 1},
    {"\x80", "a", 1},  // bytes compare unsigned
    {std::string("a\0b", 3), std::string("A\0B", 3), 0},
    {std::string("a\0b", 3), "a", 1},
};

TEST(AsciiTest, EqualityAndOrderIgnoringCase) {
  for (const NamePair& pair : kPairs) {
    SCOPED_TRACE(pair.a + " ~ " + pair.b);
    EXPECT_EQ(equalsIgnoringAsciiCase(pair.a, pair.b), pair.order == 0);
    EXPECT_EQ(equalsIgnoringAsciiCase(pair.b, pair.a), pair.order == 0);
    EXPECT_EQ(compareIgnoringAsciiCase(pair.a, pair.b), pair.order);
    EXPECT_EQ(compareIgnoringAsciiCase(pair.b, pair.a), -pair.order);
  }
}

// Every pair of bytes: the fast equality agrees with folding each byte.
TEST(AsciiTest, EqualityAgreesWithTheFoldForEveryPairOfBytes) {
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      const char left = static_cast<char>(a);
      const char right = static_cast<char>(b);
      ASSERT_EQ(equalsIgnoringAsciiCase({&left, 1}, {&right, 1}),
                foldAsciiCase(left) == foldAsciiCase(right))
          << a << " " << b;
    }
  }
}

TEST(AsciiTest, FoldOfWordIsTheFoldOfEachByte) {
  for (int value = 0; value < 256; ++value) {
    SCOPED_TRACE(value);
    // The byte in each position, among neighbours that fold and that do not.
    for (int position = 0; position < 8; ++position) {
      unsigned char bytes[8] = {'A', 'z', '@', '[', 0xC1, 0xDA, 'Q', 0x7F};
      bytes[position] = static_cast<unsigned char>(value);
      uint64_t word = 0;
      std::memcpy(&word, bytes, sizeof word);
      const uint64_t folded = foldAsciiCaseOfWord(word);
      unsigned char result[8];
      std::memcpy(result, &folded, sizeof result);
      for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(result[i],
                  static_cast<unsigned char>(foldAsciiCase(static_cast<char>(bytes[i]))));
      }
    }
  }
}

TEST(AsciiTest, FoldOfUtf16UnitsFoldsOnlyAsciiLetters) {
  EXPECT_EQ(foldAsciiCase(u'A'), u'a');
  EXPECT_EQ(foldAsciiCase(u'Z'), u'z');
  EXPECT_EQ(foldAsciiCase(u'@'), u'@');
  EXPECT_EQ(foldAsciiCase(u'\u00C4'), u'\u00C4');
  EXPECT_EQ(foldAsciiCase(static_cast<char16_t>(u'A' + 0x100)), u'A' + 0x100);
}

TEST(AsciiTest, Identifiers) {
  struct Case {
    std::string text;
    bool identifier;
  };
  const std::vector<Case> cases = {
      {"gain", true},
      {"_x9", true},
      {"Sample_Rate2", true},
      {"", false},
      {"9lives", false},
      {"a b", false},
      {"a-b", false},
      {"caf\xC3\xA9", false},
      {"a.b", false},
      {"_", true},
      {std::string("a\0", 2), false},
  };
  for (const Case& each : cases) {
    EXPECT_EQ(isAsciiIdentifier(each.text), each.identifier) << each.text;
  }
}

}  // namespace
}  // namespace CCodeGenerator
