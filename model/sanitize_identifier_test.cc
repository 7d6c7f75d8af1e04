#include "model/sanitize_identifier.h"

#include <gtest/gtest.h>

#include "testsupport/ctype_locale.h"

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <string>

namespace CCodeGenerator {
namespace {

using namespace std::string_literals;

struct SanitizeCase {
  // A std::string and not a char pointer, so that a text with a null byte inside, such as "a\0b"s,
  // keeps its full length.
  std::string text;
  std::string expected;
};

using orvek_testing::CtypeLocale;

void expectSanitized(const SanitizeCase& each) {
  std::string text = each.text;
  sanitizeIdentifier(text);
  EXPECT_EQ(each.expected, text) << "from \"" << each.text << "\"";
}

TEST(SanitizeIdentifierTest, CLocaleKeepsAsciiLettersDigitsAndUnderscores) {
  const CtypeLocale locale("C");
  ASSERT_TRUE(locale.active);
  const SanitizeCase cases[] = {
      {"My Task", "MyTask"},
      {"3D-Plot", "_3DPlot"},
      {"a.b_c", "ab_c"},
      {"%%", "_INVALID_IDENTIFIER_REPLACED_"},
      {"", "_INVALID_IDENTIFIER_REPLACED_"},
      {"_", "_"},
      {"_9", "_9"},
      {"--9 lives", "_9lives"},
      {"Gr\xc3\xb6\xc3\x9f"
       "e",
       "Gre"},
      {"caf\xe9", "caf"},
      {"\xe9\xe8", "_INVALID_IDENTIFIER_REPLACED_"},
      {"a\0b"s, "ab"},
      {"tab\there\nnow", "tabherenow"},
  };
  for (const auto& each : cases) {
    expectSanitized(each);
  }
}

TEST(SanitizeIdentifierTest, Utf8LocaleRemovesMultibyteCharactersWhole) {
  const CtypeLocale locale("C.UTF-8");
  if (!locale.active) {
    GTEST_SKIP() << "no UTF-8 locale available";
  }
  const SanitizeCase cases[] = {
      {"Gr\xc3\xb6\xc3\x9f"
       "e_1",
       "Gre_1"},
      {"\xc3\xa9t\xc3\xa9", "t"},
      {"\xe2\x82\xac"
       "5",
       "_5"},  // a three-byte character before a digit
      {"\xf0\x9f\x98\x80", "_INVALID_IDENTIFIER_REPLACED_"},
      {"a\xc3", "a"},    // a truncated character is dropped byte by byte
      {"a\xa9z", "az"},  // so is a stray trail byte
      {"My Task", "MyTask"},
  };
  for (const auto& each : cases) {
    expectSanitized(each);
  }
}

// Character by character with mblen, as the rule is defined.
std::string sanitizedOneByOne(const std::string& text) {
  std::string kept;
  std::mblen(nullptr, 0);
  for (size_t i = 0; i < text.size();) {
    // The result is 0 for a null byte and negative for an invalid or cut-off character; both fall
    // through to the single-byte step, so the loop moves on by at least one byte.
    const int length = std::mblen(text.data() + i, text.size() - i);
    if (length > 1) {
      i += static_cast<size_t>(length);
      continue;
    }
    const auto byte = static_cast<unsigned char>(text[i]);
    if (std::isalnum(byte) != 0 || byte == '_')
      kept += text[i];
    if (length < 0)
      std::mblen(nullptr, 0);
    ++i;
  }
  if (kept.empty())
    return "_INVALID_IDENTIFIER_REPLACED_";
  return kept.front() >= '0' && kept.front() <= '9' ? "_" + kept : kept;
}

// Texts of ASCII alone take a shortcut in both locales; they and texts with
// other bytes give what mblen, one character at a time, gives.
TEST(SanitizeIdentifierTest, EveryTextAsCharacterByCharacter) {
  std::string everyByte;
  for (int byte = 0; byte < 256; ++byte)
    everyByte += static_cast<char>(byte);
  const std::string texts[] = {
      "",
      "samples_9981",
      "9 lives",
      " \t\n",
      "a\0b"s,
      everyByte,
      everyByte.substr(0, 128),
      "x\xc3\xa9y\xe2\x82",
      std::string(200, '-') + "Z",
  };
  for (const char* name : {"C", "C.UTF-8"}) {
    const CtypeLocale locale(name);
    ASSERT_TRUE(locale.active) << name;
    const SingleByteIdentifierRule rule;
    for (const std::string& each : texts) {
      std::string text = each;
      sanitizeIdentifier(text);
      EXPECT_EQ(text, sanitizedOneByOne(each)) << name << ", text of " << each.size();
      if (std::all_of(each.begin(), each.end(), [](char c) { return (c & 0x80) == 0; })) {
        text = each;
        sanitizeSingleByteIdentifier(text, rule);
        EXPECT_EQ(text, sanitizedOneByOne(each)) << name << ", ASCII text of " << each.size();
      }
    }
  }
}

}  // namespace
}  // namespace CCodeGenerator
