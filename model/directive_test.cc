/*
 * Checks a directive's value in its raw and substituted forms, its key, and the search for a token
 * by its text. Values are scanned from plain strings, and the directive owns a copy of the
 * resulting tokens.
 */
#include "model/directive.h"

#include <gtest/gtest.h>

#include "frontend/test_scanned_tokens.h"

namespace CCodeGenerator {
namespace {

using testing::scanTokens;

// Needs the copying constructor, since the local vector ends with this call. Directive can be
// neither copied nor moved; returning it works because it is constructed directly in the caller's
// object.
Directive makeDirective(const std::string& key, const std::string& value) {
  const std::vector<Token> tokens = scanTokens(value);
  return Directive(key, tokens.begin(), tokens.end());
}

struct ValueCase {
  std::string value;  // the unescaped value string
  SubstitutionList substitutions;
  std::string raw;
  std::string substituted;
};

TEST(DirectiveTest, RawAndSubstitutedValues) {
  const ValueCase cases[] = {
      {"-1", {}, "-1", "-1"},
      {"", {}, "", ""},
      {"a;\nb;", {}, "a;\nb;", "a;\nb;"},
      {"free (buf); // release", {{"buf", "buf2"}}, "free (buf); // release", "free (buf2);"},
      {"x = 1;  ", {}, "x = 1;  ", "x = 1;"},
      {"/// note\nf (p);", {{"p", "&v"}}, "/// note\nf (p);", "// note\nf (&v);"},
      {"*p = 0;", {{"p", "&v"}}, "*p = 0;", "v = 0;"},
  };
  for (const ValueCase& c : cases) {
    const Directive directive = makeDirective("INIT", c.value);
    // Text left from before shows that both getters replace the output instead of appending to it;
    // the case with an empty value depends on this.
    std::string out = "stale";
    directive.getValueText(out);
    EXPECT_EQ(c.raw, out) << "value: " << c.value;
    out = "stale";
    directive.getSubstitutedValueText(c.substitutions, out);
    EXPECT_EQ(c.substituted, out) << "value: " << c.value;
  }
}

TEST(DirectiveTest, KeyIsKeptAsWritten) {
  const Directive directive = makeDirective("FOO", "");
  std::string key;
  directive.getKey(key);
  EXPECT_EQ("FOO", key);
  EXPECT_EQ("FOO", directive.getKey());
  EXPECT_TRUE(directive.valueTokens.empty());
}

TEST(DirectiveTest, HasValueTokenMatchesWholeTokenTexts) {
  const Directive identifier = makeDirective("DISCARD", "free (buf);");
  EXPECT_TRUE(identifier.hasValueToken("buf"));
  EXPECT_TRUE(identifier.hasValueToken("("));
  EXPECT_TRUE(identifier.hasValueToken(" "));
  // Neither part of a token nor another letter case is enough.
  EXPECT_FALSE(identifier.hasValueToken("bu"));
  EXPECT_FALSE(identifier.hasValueToken("BUF"));
  EXPECT_FALSE(makeDirective("DISCARD", "free (buffer);").hasValueToken("buf"));
  EXPECT_FALSE(makeDirective("DISCARD", "free (\"buf\");").hasValueToken("buf"));
  EXPECT_TRUE(makeDirective("DISCARD", "free (\"buf\");").hasValueToken("\"buf\""));
  // An empty value has no tokens at all, so not even an empty text is found.
  EXPECT_FALSE(makeDirective("OUT", "").hasValueToken(""));
}

}  // namespace
}  // namespace CCodeGenerator
