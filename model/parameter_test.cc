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
    owned.push_back(testing::newDirective(entry.first, entry.second));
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

// The directives asked about for every step are found where they stand,
// however many directives come before them: the first of each key counts.
TEST(ParameterTest, DirectiveQueriesPastManyDirectives) {
  for (const size_t before : {size_t{253}, size_t{254}, size_t{255}, size_t{600}}) {
    std::vector<DirectiveEntry> entries(before, DirectiveEntry{"NOTE", "x"});
    entries.push_back({"ARRAY_SIZE", "n"});
    entries.push_back({"INIT", "a = 1;"});
    entries.push_back({"ARRAY_SIZE", "m"});
    entries.push_back({"TM", ""});
    entries.push_back({"OUT", ""});
    const std::unique_ptr<Parameter> data = makeParameter("data", "double", 0, true, entries);
    ASSERT_NE(data->arraySizeDirective(), nullptr) << before;
    EXPECT_EQ(data->arraySizeDirective()->valueText(), "n") << before;
    ASSERT_NE(data->initDirective(), nullptr) << before;
    EXPECT_EQ(data->initDirective()->valueText(), "a = 1;") << before;
    EXPECT_TRUE(data->isTimeStamp()) << before;
    EXPECT_TRUE(data->isOutput()) << before;
    EXPECT_TRUE(data->copiesWithMemcpy()) << before;
    EXPECT_EQ(data->discardDirective(), nullptr) << before;
    EXPECT_EQ(data->sizeParamDirective(), nullptr) << before;
  }
}

enum class Writer { Local, Input, Output, OutputLocal, AsInTemplate, Copy, Argument };

// One row of the table below. Rows are filled by position, so the order of these fields must match
// the order in every row.
struct WriterCase {
  // The parameter.
  std::string type;
  // Counts the stars of the declared type without the array part: "char" with level 1 and isArray
  // set gives "char **names = 0;" for a local that has neither value nor dimensions.
  int pointerLevel;
  bool isArray;
  std::vector<DirectiveEntry> directives;
  // The writer and its arguments: the name (the destination for Copy), then the
  // literal (the source for Copy) and the dimensions.
  Writer writer;
  std::string name;
  // Read for Local and Copy only; the other writers take no such argument, and their rows leave it
  // empty.
  std::string second;
  // Read for Local only, brackets included, such as "[2][2]". Empty means that no dimensions are
  // known: with a literal the array is then written as "data[]", without one as a pointer set to
  // 0.
  std::string dimensions;
  std::string expected;
};

// What the writer appends: the text before it must stay as it is.
std::string runWriter(const Parameter& parameter, const WriterCase& c,
                      const SubstitutionList& substitutions) {
  const std::string before = "before;";
  std::string out = before;
  switch (c.writer) {
    case Writer::Local:
      parameter.appendLocalDeclaration(c.name, c.second, c.dimensions, out);
      break;
    case Writer::Input:
      parameter.appendInputParameterDeclaration(c.name, substitutions, out);
      break;
    case Writer::Output:
      parameter.appendOutputParameterDeclaration(c.name, substitutions, out);
      break;
    case Writer::OutputLocal:
      parameter.appendOutputLocalDeclarationStart(out);
      parameter.appendOutputLocalDeclarationRest(c.name, substitutions, out);
      break;
    case Writer::AsInTemplate:
      parameter.appendDeclarationAsInTemplate(c.name, substitutions, out);
      break;
    case Writer::Copy:
      parameter.appendCopyToOutput(c.name, c.second, substitutions, out);
      break;
    case Writer::Argument:
      parameter.appendArgument(c.name, out);
      break;
  }
  if (out.compare(0, before.size(), before) != 0) {
    return "overwrote the text before: " + out;
  }
  return out.substr(before.size());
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
      // Outputs that a step writes through a parameter of the generated function.
      {"int", 1, false, out, Writer::AsInTemplate, "count", "", "", "int *count"},
      {"double", 0, true, outSizeN, Writer::AsInTemplate, "data", "", "", "double data[n]"},
      {"double", 0, true, out, Writer::AsInTemplate, "data", "", "", "double data[]"},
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
  array->appendOutputParameterDeclaration("d", substitutions, text);
  EXPECT_EQ("double d[len3 * 2]", text);
  text.clear();
  array->appendDeclarationAsInTemplate("d", substitutions, text);
  EXPECT_EQ("double d[len3 * 2]", text);
  text.clear();
  array->appendOutputLocalDeclarationStart(text);
  array->appendOutputLocalDeclarationRest("d1", substitutions, text);
  EXPECT_EQ("double d1[len3 * 2];", text);
  text.clear();
  array->appendCopyToOutput("d", "d1", substitutions, text);
  EXPECT_EQ("memcpy (d, d1, sizeof(double) * len3 * 2);", text);
  text.clear();
  scalar->appendOutputLocalDeclarationStart(text);
  scalar->appendOutputLocalDeclarationRest("p1", substitutions, text, ";\n");
  EXPECT_EQ("int p1 = base3 + 1;\n", text);

  const std::unique_ptr<Parameter> input =
      makeParameter("v", "double", 0, true, {{"ARRAY_SIZE", "len"}});
  text.clear();
  input->appendInputParameterDeclaration("v", substitutions, text);
  EXPECT_EQ("double v[len3]", text);
}

}  // namespace
}  // namespace CCodeGenerator
