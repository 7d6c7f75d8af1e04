#include "host/lsp/directive_help.h"

#include <gtest/gtest.h>

#include "frontend/template_lint.h"

namespace OrvekHost {
namespace {

// Every key the generator knows has its row in the reference, of its own
// kind of list, so that a hover never falls silent on a key that works.
TEST(DirectiveHelpTest, EveryKeyOfTheLanguageHasTheReferencesText) {
  for (const bool fileLevel : {true, false}) {
    for (const std::string& key : fileLevel ? CCodeGenerator::fileLevelDirectiveKeys()
                                            : CCodeGenerator::parameterDirectiveKeys()) {
      SCOPED_TRACE(key);
      const DirectiveHelp* help = directiveHelp(key);
      ASSERT_NE(help, nullptr);
      EXPECT_EQ(help->fileLevel, fileLevel);
      EXPECT_EQ(help->markdown.rfind("`" + key + "`, a ", 0), 0u) << help->markdown;
    }
  }
  EXPECT_EQ(directiveHelp("out"), nullptr);  // keys are case-sensitive
  EXPECT_EQ(directiveHelp("SIZE_PARAM")->markdown,
            "`SIZE_PARAM`, a parameter directive\n\nValue: a parameter name.\n\nthe parameter of "
            "the same template that holds the array's element count");
}

}  // namespace
}  // namespace OrvekHost
