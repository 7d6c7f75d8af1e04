#include "model/template_function.h"

#include <gtest/gtest.h>

#include <memory>

#include "frontend/test_scanned_tokens.h"
#include "model/code_construct.h"
#include "model/directive.h"

namespace CCodeGenerator {
namespace {

using testing::scanTokens;

Directive* makeDirective(const std::string& key, const std::string& value) {
  return testing::newDirective(key, value);
}

Parameter* makeParameter(const std::string& name, const std::vector<Directive*>& directives = {}) {
  return new Parameter(name, "int", 0, false, directives);
}

// An inline template function over one file's tokens: the declaration block
// is `int i;` and `double x; // tmp`, the inline code follows it.
class TemplateFunctionTest : public ::testing::Test {
 protected:
  TemplateFunctionTest()
      : fileTokens(scanTokens(
            "template inline void Step(int count)\n{\n\tint i;\n\tdouble x; // tmp\n\tfor (i = 0; "
            "i < count; i++) x = i;\n}\n")) {}

  std::unique_ptr<TemplateFunction> makeStep(const std::vector<Parameter*>& parameters,
                                             const std::vector<LocalVarDecl*>& localVarDecls,
                                             const std::vector<TokenIndexRange>& ranges = {},
                                             TokenIndexRange inlineRange = {0, 0},
                                             bool isInline = true) {
    return std::make_unique<TemplateFunction>(
        &fileTokens, "Step", isInline, fileTokens.begin(), fileTokens.end(), fileTokens.begin(),
        fileTokens.begin() + 13, parameters, localVarDecls, ranges, inlineRange);
  }

  uint32_t indexOf(const std::string& text, int occurrence = 1) const {
    for (uint32_t i = 0; i < fileTokens.size(); ++i) {
      // The count drops only when the text matches, since && stops early. "int" occurs first in
      // the parameter list, so occurrence 2 is the one in `int i;`.
      if (fileTokens[i].text == text && --occurrence == 0) {
        return i;
      }
    }
    // A missing token fails the test but does not stop it; 0 is returned just to let it go on.
    ADD_FAILURE() << "no token " << text;
    return 0;
  }

  // The functions under test keep a pointer to this vector, so it must outlive them and must not
  // be resized while they exist.
  std::vector<Token> fileTokens;
};

TEST_F(TemplateFunctionTest, FindParameterIgnoresCaseAndTakesTheFirstMatch) {
  Parameter* first = makeParameter("count");
  Parameter* second = makeParameter("Count");
  std::unique_ptr<TemplateFunction> step = makeStep({makeParameter("data"), first, second}, {});
  const Parameter* found = nullptr;
  ASSERT_TRUE(step->findParameter("COUNT", found));
  EXPECT_EQ(first, found);
  ASSERT_TRUE(step->findParameter("Count", found));
  EXPECT_EQ(first, found);
  EXPECT_FALSE(step->findParameter("coun", found));
  EXPECT_EQ(first, found);
}

TEST_F(TemplateFunctionTest, InlineTextsComeFromTheFileTokens) {
  // Ranges: "int i;\n", "double x; // tmp\n" (each after its tab), then the loop.
  const uint32_t firstDecl = indexOf("int", 2);
  const uint32_t secondDecl = indexOf("double");
  const uint32_t code = indexOf("for");
  std::unique_ptr<TemplateFunction> step =
      makeStep({}, {new LocalVarDecl("i"), new LocalVarDecl("x")},
               {{firstDecl, secondDecl - 1}, {secondDecl, code - 1}}, {code, indexOf("}")});
  const SubstitutionList substitutions = {{"i", "i1"}, {"x", "x1"}, {"count", "n2"}};

  // The old content shows that the get methods replace the text instead of appending to it.
  std::string text = "stale";
  step->getLocalVarDeclBlockText(substitutions, text);
  // The developer comment and the block's last line break are not written, while the break between
  // the declarations is. The inline code below keeps its final line break.
  EXPECT_EQ("int i1;\ndouble x1;", text);
  step->getInlineCodeText(substitutions, text);
  EXPECT_EQ("for (i1 = 0; i1 < n2; i1++) x1 = i1;\n", text);
  // Writing again without substitutions brings back the original names, so the earlier call left
  // the prepared text unchanged.
  step->getLocalVarDeclBlockText({}, text);
  EXPECT_EQ("int i;\ndouble x;", text);

  std::unique_ptr<TemplateFunction> plain = makeStep({}, {});
  plain->getLocalVarDeclBlockText(substitutions, text);
  EXPECT_EQ("", text);
  plain->getInlineCodeText(substitutions, text);
  EXPECT_EQ("", text);
}

// A template function's references are what is written of it: a called
// template's definition, an inline template's copied declarations and code
// (not its parameter list, nor what comes after the copied range).  What a
// step writes of INIT and DISCARD code counts where the step writes it.
TEST_F(TemplateFunctionTest, CollectReferencesReadsWhatIsWrittenOfIt) {
  std::vector<std::unique_ptr<GlobalVarDecl>> globals;
  std::vector<const CodeConstruct*> candidates;
  for (const char* name : {"u", "f", "h", "g", "k", "count", "x", "Step"}) {
    const std::vector<Token>& tokens =
        testing::keepTokens(scanTokens(std::string("int ") + name + ";"));
    globals.push_back(std::make_unique<GlobalVarDecl>(name, tokens.begin(), tokens.end()));
    candidates.push_back(globals.back().get());
  }
  const auto namesReferencedBy = [&](const TemplateFunction& step) {
    std::vector<const CodeConstruct*> referenced;
    ReferenceCandidates index(candidates);
    step.collectReferences(index, referenced);
    std::vector<std::string> names;
    for (const CodeConstruct* construct : referenced) {
      std::string name;
      construct->getName(name);
      names.push_back(name);
    }
    return names;
  };
  const auto parameters = [] {
    return std::vector<Parameter*>{makeParameter("a", {makeDirective("DISCARD", "release (h);"),
                                                       makeDirective("INIT", "init (g, f);")}),
                                   makeParameter("b", {makeDirective("INIT", "k = 0;")})};
  };
  // The body names count, u and g, in that order of first mention.
  std::unique_ptr<TemplateFunction> called = makeStep(parameters(), {}, {}, {0, 0}, false);
  called->definitionTokens =
      testing::keepTokens(scanTokens("int Step(int count) { u (count); g = 1; return 0; }"));
  EXPECT_EQ((std::vector<std::string>{"Step", "count", "u", "g"}), namesReferencedBy(*called));

  // The copied part of the fixture's inline body: "double x;" and the loop,
  // which names x and count; not its header, which names Step.
  const uint32_t secondDecl = indexOf("double");
  const uint32_t code = indexOf("for");
  std::unique_ptr<TemplateFunction> copied = makeStep(
      parameters(), {new LocalVarDecl("x")}, {{secondDecl, code - 1}}, {code, indexOf("}")});
  EXPECT_EQ((std::vector<std::string>{"x", "count"}), namesReferencedBy(*copied));

  std::vector<const CodeConstruct*> referenced;
  ReferenceCandidates none;
  called->collectReferences(none, referenced);
  EXPECT_TRUE(referenced.empty());
}

// `out` with the call of Step under errChk appended, its first line measured
// from `lineStart`.
std::string writeCall(std::string out, size_t lineStart, const std::vector<std::string>& arguments,
                      unsigned indentTabs, int tabWidth) {
  const CallOpening opening("errChk", "Step", indentTabs, tabWidth);
  CallWriter call(out, lineStart, opening, indentTabs, tabWidth, 80);
  for (const std::string& argument : arguments) {
    call.addArgument(argument);
  }
  call.finish();
  return out;
}

// One row of the wrapping table; the macro name and the limit of 80 are the same for all rows.
struct CallCase {
  unsigned indentTabs;
  int tabWidth;
  std::vector<std::string> arguments;
  std::string expected;
};

TEST(CallWriterTest, WrapsLongArgumentLists) {
  // "\terrChk(Step(" is 16 columns wide with a tab of 4.
  const std::string arg60(60, 'a');
  const std::string arg61(61, 'b');
  const std::string arg57(57, 'c');
  const std::string arg58(58, 'd');
  const CallCase cases[] = {
      {1, 4, {}, "\terrChk(Step());"},
      {1, 4, {"a"}, "\terrChk(Step(a));"},
      {1, 4, {"a", "b"}, "\terrChk(Step(a, b));"},
      {0, 4, {"a"}, "errChk(Step(a));"},
      {1, 4, {arg60}, "\terrChk(Step(" + arg60 + "));"},
      {1, 4, {arg61}, "\terrChk(Step(\n\t\t" + arg61 + "));"},
      {0, 4, {arg61 + "bbbb"}, "errChk(Step(\n\t" + arg61 + "bbbb));"},
      // The wrapped line is measured from its own start.
      {1, 4, {arg61, "x"}, "\terrChk(Step(\n\t\t" + arg61 + ", x));"},
      {1, 4, {"x", arg58}, "\terrChk(Step(x, \n\t\t" + arg58 + "));"},
      // A tab counts tabWidth columns.
      {1, 4, {arg57}, "\terrChk(Step(" + arg57 + "));"},
      {1, 8, {arg57}, "\terrChk(Step(\n\t\t" + arg57 + "));"},
  };
  for (const CallCase& c : cases) {
    EXPECT_EQ(c.expected, writeCall("", 0, c.arguments, c.indentTabs, c.tabWidth))
        << "arguments: " << c.arguments.size();
  }

  // The call is appended, and the text of its line before it, from
  // `lineStart` on, counts towards the width of its first line.
  EXPECT_EQ("x;\terrChk(Step(a, b));", writeCall("x;", 2, {"a, b"}, 1, 4));
  EXPECT_EQ("abcd\terrChk(Step(" + arg57 + "));", writeCall("abcd", 4, {arg57}, 1, 4));
  EXPECT_EQ("abcd\terrChk(Step(\n\t\t" + arg57 + "));", writeCall("abcd", 0, {arg57}, 1, 4));
}

}  // namespace
}  // namespace CCodeGenerator
