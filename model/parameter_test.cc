#include "model/parameter.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "frontend/test_scanned_tokens.h"

namespace CCodeGenerator {
namespace {

using testing::scanTokens;

// A directive as the parser makes it: `value` empty means no `=`.
using DirectiveEntry = std::pair<std::string, std::string>;

std::unique_ptr<Parameter> makeParameter(const std::string& name, const std::string& type,
                                         int pointerLevel, bool isArray,
                                         const std::vector<DirectiveEntry>& directives = {}) {
  std::vector<Directive*> owned;
  for (const DirectiveEntry& entry : directives) {
    const std::vector<Token> tokens = scanTokens(entry.second);
    owned.push_back(new Directive(entry.first, tokens.begin(), tokens.end()));
  }
  return std::make_unique<Parameter>(name, type, pointerLevel, isArray, owned);
}

TEST(ParameterTest, DirectiveQueries) {
  const std::unique_ptr<Parameter> data = makeParameter("data", "double", 0, true,
                                                        {{"ARRAY_SIZE", "n"},
                                                         {"ARRAY_SIZE", "m"},
                                                         {"SIZE_PARAM", "count"},
                                                         {"ENUM", "Modes // raw"},
                                                         {"INIT", "buf = malloc (len);"},
                                                         {"DISCARD", "free (buf); // release"},
                                                         {"out", ""}});
  std::string name;
  data->getName(name);
  EXPECT_EQ("data", name);
  EXPECT_TRUE(data->isArray());
  EXPECT_FALSE(data->isOutput());

  const Directive* found = data->directive("ARRAY_SIZE");
  ASSERT_NE(found, nullptr);
  std::string text;
  found->getValueText(text);
  EXPECT_EQ("n", text);
  EXPECT_EQ(data->directiveValue("ARRAY_SIZE"), std::optional<std::string_view>("n"));
  EXPECT_EQ(data->directive("array_size"), nullptr);
  EXPECT_EQ(data->directiveValue("array_size"), std::nullopt);

  const SubstitutionList substitutions = {{"buf", "buf2"}, {"len", "len2"}};
  ASSERT_TRUE(data->getInitCode(substitutions, text));
  EXPECT_EQ("buf2 = malloc (len2);", text);
  ASSERT_TRUE(data->getDiscardCode(substitutions, text));
  EXPECT_EQ("free (buf2);", text);
  ASSERT_TRUE(data->getSizeParamName(text));
  EXPECT_EQ("count", text);
  ASSERT_TRUE(data->getEnumName(text));
  EXPECT_EQ("Modes // raw", text);

  const std::unique_ptr<Parameter> plain = makeParameter("count", "int", 0, false, {{"OUT", ""}});
  EXPECT_TRUE(plain->isOutput());
  EXPECT_FALSE(plain->isArray());
  text = "unchanged";
  EXPECT_FALSE(plain->getInitCode(substitutions, text));
  EXPECT_FALSE(plain->getDiscardCode(substitutions, text));
  EXPECT_FALSE(plain->getEnumName(text));
  EXPECT_FALSE(plain->getSizeParamName(text));
  EXPECT_EQ("unchanged", text);
}

enum class Writer { Local, Input, Output, OutputLocal, Copy, Argument };

struct WriterCase {
  // The parameter.
  std::string type;
  int pointerLevel;
  bool isArray;
  std::vector<DirectiveEntry> directives;
  // The writer and its arguments: the name (the destination for Copy), then the
  // literal (the source for Copy) and the dimensions.
  Writer writer;
  std::string name;
  std::string second;
  std::string dimensions;
  std::string expected;
};

std::string runWriter(const Parameter& parameter, const WriterCase& c,
                      const SubstitutionList& substitutions) {
  std::string out = "stale";
  switch (c.writer) {
    case Writer::Local:
      parameter.writeLocalDeclaration(c.name, c.second, c.dimensions, out);
      break;
    case Writer::Input:
      parameter.writeInputParameterDeclaration(c.name, substitutions, out);
      break;
    case Writer::Output:
      parameter.writeOutputParameterDeclaration(c.name, substitutions, out);
      break;
    case Writer::OutputLocal:
      parameter.writeOutputLocalDeclaration(c.name, substitutions, out);
      break;
    case Writer::Copy:
      parameter.writeCopyToOutput(c.name, c.second, substitutions, out);
      break;
    case Writer::Argument:
      parameter.writeArgument(c.name, out);
      break;
  }
  return out;
}

TEST(ParameterTest, WritersProduceTheDeclaredForms) {
  const std::vector<DirectiveEntry> out = {{"OUT", ""}};
  const std::vector<DirectiveEntry> outSizeN = {{"OUT", ""}, {"ARRAY_SIZE", "n"}};
  const std::vector<DirectiveEntry> outSizeLen = {{"OUT", ""}, {"ARRAY_SIZE", "len"}};
  const WriterCase cases[] = {
      // Locals holding input values.
      {"int", 0, false, {}, Writer::Local, "count", "5", "", "int count = 5;"},
      {"int", 0, false, {}, Writer::Local, "n", "", "", "int n;"},
      {"char", 1, false, {}, Writer::Local, "text", "\"abc\"", "", "char *text = \"abc\";"},
      {"double", 0, true, {}, Writer::Local, "data", "{1,2,3}", "[3]", "double data[3] = {1,2,3};"},
      {"double",
       0,
       true,
       {},
       Writer::Local,
       "gains",
       "{{1,0},{0,1}}",
       "[2][2]",
       "double gains[2][2] = {{1,0},{0,1}};"},
      {"double", 0, true, {}, Writer::Local, "data", "{1,2}", "", "double data[] = {1,2};"},
      {"double", 0, true, {}, Writer::Local, "v", "", "[3]", "double v[3];"},
      {"double", 0, true, {}, Writer::Local, "data", "", "", "double *data = 0;"},
      {"char", 1, true, {}, Writer::Local, "names", "", "", "char **names = 0;"},
      // Parameter-list entries: each writer writes only the type for the other kind.
      {"int", 1, false, out, Writer::Output, "count", "", "", "int *count"},
      {"double", 0, true, outSizeN, Writer::Output, "data", "", "", "double data[n]"},
      {"double", 0, true, out, Writer::Output, "data", "", "", "double **data"},
      {"double", 0, true, outSizeLen, Writer::Output, "d", "", "", "double d[len]"},
      {"int", 0, false, {}, Writer::Output, "count", "", "", "int "},
      {"int", 1, false, out, Writer::Input, "count", "", "", "int "},
      {"int", 0, false, {}, Writer::Input, "count", "", "", "int count"},
      {"char", 1, false, {}, Writer::Input, "text", "", "", "char *text"},
      {"double",
       0,
       true,
       {{"ARRAY_SIZE", "count"}},
       Writer::Input,
       "data",
       "",
       "",
       "double data[count]"},
      // The caller's array itself: the step is passed the name unchanged.
      {"double", 0, true, {}, Writer::Input, "data", "", "", "double *data"},
      // Locals holding output values.
      {"int", 1, false, out, Writer::OutputLocal, "count1", "", "", "int count1;"},
      {"char",
       2,
       false,
       {{"OUT", ""}, {"INITIAL_VALUE", "NULL"}},
       Writer::OutputLocal,
       "text1",
       "",
       "",
       "char *text1 = NULL;"},
      {"double", 0, true, outSizeN, Writer::OutputLocal, "data1", "", "", "double data1[n];"},
      {"double", 0, true, out, Writer::OutputLocal, "data1", "", "", "double *data1;"},
      {"char", 1, true, outSizeN, Writer::OutputLocal, "names1", "", "", "char *names1[n];"},
      {"char", 1, true, out, Writer::OutputLocal, "names1", "", "", "char **names1;"},
      {"char", 2, false, out, Writer::OutputLocal, "s1", "", "", "char *s1;"},
      {"double", 0, true, outSizeLen, Writer::OutputLocal, "d1", "", "", "double d1[len];"},
      {"int",
       1,
       false,
       {{"OUT", ""}, {"INITIAL_VALUE", "0"}},
       Writer::OutputLocal,
       "status1",
       "",
       "",
       "int status1 = 0;"},
      // Copies to the outputs.
      {"int", 1, false, out, Writer::Copy, "count", "count1", "", "*count = count1;"},
      {"char", 2, false, out, Writer::Copy, "text", "text1", "", "*text = text1;\ntext1 = 0;"},
      {"char", 2, false, out, Writer::Copy, "s", "s1", "", "*s = s1;\ns1 = 0;"},
      {"double", 0, true, outSizeN, Writer::Copy, "data", "data1", "",
       "memcpy (data, data1, sizeof(double) * n);"},
      {"double", 0, true, outSizeLen, Writer::Copy, "d", "d1", "",
       "memcpy (d, d1, sizeof(double) * len);"},
      {"char", 1, true, outSizeN, Writer::Copy, "names", "names1", "",
       "memcpy (names, names1, sizeof(char*) * n);\nmemset (names1, 0, sizeof(char*) * n);"},
      {"double", 0, true, out, Writer::Copy, "data", "data1", "", "*data = data1;\ndata1 = 0;"},
      {"char", 1, true, out, Writer::Copy, "names", "names1", "", "*names = names1;\nnames1 = 0;"},
      {"char", 2, true, outSizeN, Writer::Copy, "lists", "lists1", "",
       "memcpy (lists, lists1, sizeof(char**) * n);"},
      // Call arguments.
      {"int", 1, false, out, Writer::Argument, "count1", "", "", "&count1"},
      {"char", 2, false, out, Writer::Argument, "s1", "", "", "&s1"},
      {"double", 0, true, outSizeLen, Writer::Argument, "d1", "", "", "d1"},
      {"int", 0, false, {}, Writer::Argument, "count", "", "", "count"},
      {"int", 1, false, {{"out", ""}}, Writer::Argument, "count1", "", "", "count1"},
  };
  for (const WriterCase& c : cases) {
    const std::unique_ptr<Parameter> parameter =
        makeParameter("p", c.type, c.pointerLevel, c.isArray, c.directives);
    EXPECT_EQ(c.expected, runWriter(*parameter, c, {})) << "expected: " << c.expected;
  }
}

TEST(ParameterTest, SizesAndInitialValuesFollowTheSubstitutions) {
  const std::unique_ptr<Parameter> array =
      makeParameter("d", "double", 0, true, {{"OUT", ""}, {"ARRAY_SIZE", "len * 2"}});
  const std::unique_ptr<Parameter> scalar =
      makeParameter("p", "int", 1, false, {{"OUT", ""}, {"INITIAL_VALUE", "base + 1 // first"}});
  const SubstitutionList substitutions = {{"len", "len3"}, {"base", "base3"}};
  std::string text;
  array->writeOutputParameterDeclaration("d", substitutions, text);
  EXPECT_EQ("double d[len3 * 2]", text);
  array->writeOutputLocalDeclaration("d1", substitutions, text);
  EXPECT_EQ("double d1[len3 * 2];", text);
  array->writeCopyToOutput("d", "d1", substitutions, text);
  EXPECT_EQ("memcpy (d, d1, sizeof(double) * len3 * 2);", text);
  scalar->writeOutputLocalDeclaration("p1", substitutions, text);
  EXPECT_EQ("int p1 = base3 + 1;", text);

  const std::unique_ptr<Parameter> input =
      makeParameter("v", "double", 0, true, {{"ARRAY_SIZE", "len"}});
  input->writeInputParameterDeclaration("v", substitutions, text);
  EXPECT_EQ("double v[len3]", text);
}

}  // namespace
}  // namespace CCodeGenerator
