#include "model/sanitize_identifier.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace CCodeGenerator {
namespace {

using namespace std::string_literals;

struct SanitizeCase {
  std::string text;
  std::string expected;
};

// Switches LC_CTYPE for the scope of one test and restores it afterwards.
class CtypeLocale {
 public:
  CtypeLocale() : previous(std::setlocale(LC_CTYPE, nullptr)) {}
  ~CtypeLocale() { std::setlocale(LC_CTYPE, previous.c_str()); }
  bool use(const char* name) { return std::setlocale(LC_CTYPE, name) != nullptr; }

 private:
  std::string previous;
};

void expectSanitized(const SanitizeCase& each) {
  std::string text = each.text;
  sanitizeIdentifier(text);
  EXPECT_EQ(each.expected, text) << "from \"" << each.text << "\"";
}

TEST(SanitizeIdentifierTest, CLocaleKeepsAsciiLettersDigitsAndUnderscores) {
  CtypeLocale locale;
  ASSERT_TRUE(locale.use("C"));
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
  CtypeLocale locale;
  if (!locale.use("C.UTF-8") && !locale.use("C.utf8")) {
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

}  // namespace
}  // namespace CCodeGenerator
