#include "engine/emitted_functions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/test_template_file.h"

namespace CCodeGenerator {
namespace {

using testing::ParsedTemplate;

class EmittedFunctionsTest : public ::testing::Test {
 protected:
  void TearDown() override { clearEmittedNames(); }
};

TEST_F(EmittedFunctionsTest, EachPrototypeAndDefinitionIsWrittenOncePerRun) {
  // A utility function and a template function of the same name share one
  // definition: the first written wins.
  ParsedTemplate parsed(R"(/*[[ ERROR_TYPE = "int" ]]*/
utility static int Run(int x);
template static int Run(int x);
utility static int Run(int x)
{
    return x;
}
template static int Run(int x)
{
    return x + 1;
}
)");
  ASSERT_TRUE(parsed.ok()) << parsed.report();
  TemplateFunction* templateRun = nullptr;
  Function* utilityRun = nullptr;
  ASSERT_TRUE(parsed.parser().findTemplateFunction("Run", templateRun));
  ASSERT_TRUE(parsed.parser().findFunction("Run", utilityRun));

  std::string prototypes;
  std::string definitions;
  for (int step = 0; step < 2; ++step) {
    writeTemplatePrototype(*templateRun, prototypes);
    writeFunctionDefinition(*templateRun, definitions);
  }
  writeFunctionDefinition(*utilityRun, definitions);
  EXPECT_EQ(prototypes, "static int Run(int x);\n");
  EXPECT_EQ(definitions, "static int Run(int x)\n{\n    return x + 1;\n}\n");
  EXPECT_EQ(emittedPrototypes, (std::vector<std::string>{"Run"}));
  EXPECT_EQ(emittedDefinitions, (std::vector<std::string>{"Run"}));

  // A new run starts with empty lists and writes them again.
  clearEmittedNames();
  EXPECT_TRUE(emittedPrototypes.empty());
  EXPECT_TRUE(emittedDefinitions.empty());
  prototypes.clear();
  definitions.clear();
  writeTemplatePrototype(*templateRun, prototypes);
  writeFunctionDefinition(*utilityRun, definitions);
  EXPECT_EQ(prototypes, "static int Run(int x);\n");
  EXPECT_EQ(definitions, "static int Run(int x)\n{\n    return x;\n}\n");
}

}  // namespace
}  // namespace CCodeGenerator
