#include "model/directive.h"

#include <gtest/gtest.h>

#include <memory>

#include "frontend/test_scanned_tokens.h"

namespace CCodeGenerator {
namespace {

std::unique_ptr<Directive> makeDirective(const std::string& key, const std::string& value) {
  return std::unique_ptr<Directive>(testing::newDirective(key, value));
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
    const std::unique_ptr<Directive> made = makeDirective("INIT", c.value);
    const Directive& directive = *made;
    std::string out = "stale";
    directive.getValueText(out);
    EXPECT_EQ(c.raw, out) << "value: " << c.value;
    out = "stale";
    directive.getSubstitutedValueText(c.substitutions, out);
    EXPECT_EQ(c.substituted, out) << "value: " << c.value;
  }
}

TEST(DirectiveTest, KeyIsKeptAsWritten) {
  const std::unique_ptr<Directive> made = makeDirective("FOO", "");
  const Directive& directive = *made;
  EXPECT_EQ("FOO", directive.key);
  EXPECT_TRUE(directive.valueTokens.empty());
}

}  // namespace
}  // namespace CCodeGenerator
