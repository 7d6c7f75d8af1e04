#include "model/code_construct.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "frontend/test_scanned_tokens.h"
#include "model/function.h"

namespace CCodeGenerator {
namespace {

using testing::keepTokens;
using testing::linesOf;
using testing::scanTokens;

// The construct only views its tokens, so they go through keepTokens first; iterators into the
// vector from scanTokens would dangle once this helper returns.
std::unique_ptr<GlobalVarDecl> makeGlobal(const std::string& name, const std::string& text) {
  const std::vector<Token>& tokens = keepTokens(scanTokens(text));
  return std::make_unique<GlobalVarDecl>(name, tokens.begin(), tokens.end(), linesOf(tokens));
}

// Takes ready tokens so that a test can alter them before the function views them. The line table
// is the definition's, because a function's position comes from its definition tokens and not from
// its prototype.
std::unique_ptr<Function> makeFunction(const std::string& name,
                                       const std::vector<Token>& definitionTokens,
                                       const std::string& declaration) {
  const std::vector<Token>& kept = keepTokens(definitionTokens);
  const std::vector<Token>& declarationTokens = keepTokens(scanTokens(declaration));
  return std::make_unique<Function>(name, kept.begin(), kept.end(), declarationTokens.begin(),
                                    declarationTokens.end(), linesOf(kept));
}

std::unique_ptr<Function> makeFunction(const std::string& name, const std::string& definition,
                                       const std::string& declaration) {
  return makeFunction(name, scanTokens(definition), declaration);
}

std::vector<std::string> namesOf(const std::vector<const CodeConstruct*>& constructs) {
  std::vector<std::string> names;
  for (const CodeConstruct* construct : constructs) {
    std::string name;
    construct->getName(name);
    names.push_back(name);
  }
  return names;
}

TEST(CodeConstructTest, NamedConstructsWriteTheirTemplateText) {
  const std::vector<Token> tokens = scanTokens("\n#define LIMIT 10 // max\n");
  PreprocessorDirective define("LIMIT", tokens.begin() + 1, tokens.end(), linesOf(tokens));
  std::string name;
  define.getName(name);
  EXPECT_EQ("LIMIT", name);
  std::string text;
  define.getText(text);
  EXPECT_EQ("#define LIMIT 10", text);
  int line = 0;
  int column = 0;
  define.getPosition(line, column);
  EXPECT_EQ(2, line);
  EXPECT_EQ(1, column);

  const std::vector<Token> typedefTokens = scanTokens("typedef struct { int a; /// doc\n} S;");
  // No line table is given: writing text does not need one, whereas getPosition would throw
  // std::logic_error here.
  Typedef type("S", typedefTokens.begin(), typedefTokens.end());
  type.getText(text);
  EXPECT_EQ("typedef struct { int a; // doc\n} S;", text);
}

TEST(CodeConstructTest, FunctionTextsAndPosition) {
  std::unique_ptr<Function> function =
      makeFunction("u", "static utility int u(int a /*[[ OUT ]]*/)\n{\n\treturn a; // a\n}",
                   "static int u(int a);");
  std::string text;
  function->getText(text);
  // The comment inside the parameter list and the one after the return statement are both dropped,
  // the latter together with the line break before the brace.
  EXPECT_EQ("static utility int u(int a)\n{\n\treturn a;}", text);
  function->getDeclarationText(text);
  EXPECT_EQ("static int u(int a);", text);
  EXPECT_EQ("u", function->getName());

  int line = 0;
  int column = 0;
  std::unique_ptr<Function> placed = makeFunction("f", "\n\n  void f(void) {}", "void f(void);");
  placed->getPosition(line, column);
  EXPECT_EQ(1, line);
  EXPECT_EQ(1, column);
  placed->definitionTokens = placed->definitionTokens.subspan(3);
  placed->getPosition(line, column);
  EXPECT_EQ(3, line);
  EXPECT_EQ(3, column);
}

TEST(CodeConstructTest, PositionWithoutTokensIsOutOfRange) {
  int line = 0;
  int column = 0;
  std::unique_ptr<GlobalVarDecl> global = makeGlobal("x", "");
  // The check for tokens comes before the one for a line table, so the exception is
  // std::out_of_range whatever linesOf yields for an empty vector.
  EXPECT_THROW(global->getPosition(line, column), std::out_of_range);
  std::unique_ptr<Function> function = makeFunction("f", "", "void f(void);");
  EXPECT_THROW(function->getPosition(line, column), std::out_of_range);
}

TEST(CodeConstructTest, CollectReferencesReportsEachCandidateOnceInOrderOfFirstUse) {
  std::unique_ptr<GlobalVarDecl> a = makeGlobal("a", "int a;");
  std::unique_ptr<GlobalVarDecl> b = makeGlobal("b", "int b;");
  std::unique_ptr<GlobalVarDecl> c = makeGlobal("c", "int c;");
  std::unique_ptr<GlobalVarDecl> d = makeGlobal("d", "int d;");
  std::unique_ptr<GlobalVarDecl> e = makeGlobal("e", "int e;");
  std::unique_ptr<GlobalVarDecl> f = makeGlobal("f", "int f;");
  const std::vector<const CodeConstruct*> candidates = {a.get(), b.get(), c.get(),
                                                        d.get(), e.get(), f.get()};

  // Raw tokens count, directive lists and omitted words included; literals and
  // comments do not.
  std::vector<Token> userTokens =
      scanTokens("static c user(int x /*[[ INIT = b ]]*/) { a = c + \"d\"; /* e */ // f\n a; }");
  userTokens[0].omitFromOutput = true;
  userTokens[0].text = "d";
  userTokens[0].kind = TokenKind::Identifier;
  std::unique_ptr<Function> user = makeFunction("user", userTokens, "static c user(int x);");

  std::vector<const CodeConstruct*> referenced = {f.get()};
  ReferenceCandidates forUser(candidates);
  user->collectReferences(forUser, referenced);
  EXPECT_EQ((std::vector<std::string>{"f", "d", "c", "b", "a"}), namesOf(referenced));

  std::unique_ptr<GlobalVarDecl> global = makeGlobal("g", "int g = a + b + a;");
  referenced.clear();
  ReferenceCandidates forGlobal(candidates);
  global->collectReferences(forGlobal, referenced);
  EXPECT_EQ((std::vector<std::string>{"a", "b"}), namesOf(referenced));

  // What was reached has left the candidates.
  referenced.clear();
  global->collectReferences(forGlobal, referenced);
  EXPECT_TRUE(referenced.empty());
}

TEST(CodeConstructTest, OfTwoCandidatesWithOneNameTheFirstIsReported) {
  std::unique_ptr<GlobalVarDecl> first = makeGlobal("s", "int s;");
  std::unique_ptr<GlobalVarDecl> second = makeGlobal("s", "extern int s;");
  std::unique_ptr<GlobalVarDecl> user = makeGlobal("t", "int t = s;");
  std::vector<const CodeConstruct*> referenced;
  ReferenceCandidates candidates({second.get(), first.get()});
  user->collectReferences(candidates, referenced);
  EXPECT_EQ((std::vector<const CodeConstruct*>{second.get()}), referenced);
}

}  // namespace
}  // namespace CCodeGenerator
