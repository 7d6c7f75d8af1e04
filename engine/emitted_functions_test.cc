#include "engine/emitted_functions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/test_template_file.h"

namespace CCodeGenerator {
namespace {

using testing::TemplateFromText;

TEST(EmittedFunctionsTest, EachPrototypeAndDefinitionIsWrittenOncePerRun) {
  // A utility function and a template function of the same name share one
  // definition: the first written wins.
  TemplateFromText parsed(R"(/*[[ ERROR_TYPE = "int" ]]*/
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
  const TemplateFunction* templateRun = parsed.file().templateFunction("Run");
  const Function* utilityRun = parsed.file().utilityFunction("Run");
  ASSERT_TRUE(templateRun != nullptr && utilityRun != nullptr);

  EmittedFunctions emitted;
  std::string prototypes;
  std::string definitions;
  for (int step = 0; step < 2; ++step) {
    emitted.writeTemplatePrototype(*templateRun, prototypes);
    emitted.writeFunctionDefinition(*templateRun, definitions);
  }
  emitted.writeFunctionDefinition(*utilityRun, definitions);
  EXPECT_EQ(prototypes, "static int Run(int x);\n");
  EXPECT_EQ(definitions, "static int Run(int x)\n{\n    return x + 1;\n}\n");

  // The lists of another run write them again; there the utility function
  // comes first and wins.
  EmittedFunctions otherRun;
  prototypes.clear();
  definitions.clear();
  otherRun.writeTemplatePrototype(*templateRun, prototypes);
  otherRun.writeFunctionDefinition(*utilityRun, definitions);
  otherRun.writeFunctionDefinition(*templateRun, definitions);
  EXPECT_EQ(prototypes, "static int Run(int x);\n");
  EXPECT_EQ(definitions, "static int Run(int x)\n{\n    return x;\n}\n");
}

}  // namespace
}  // namespace CCodeGenerator
