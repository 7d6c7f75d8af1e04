#include "frontend/declared_names.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "frontend/error_manager.h"
#include "frontend/parse_template.h"
#include "testsupport/program_run.h"

namespace CCodeGenerator {
namespace {

// A template step.c beside headers of its own, in a folder of its own.
class TemplateWithHeaders {
 public:
  explicit TemplateWithHeaders(const std::string& text) { folder_.write("step.c", text); }
  void header(const std::string& name, const std::string& text) { folder_.write(name, text); }
  std::unique_ptr<const Template> parse() const {
    CCodeGenErrorManager errors;
    std::unique_ptr<const Template> parsed = parseTemplate(folder_.file("step.c"), errors);
    EXPECT_NE(parsed, nullptr) << errors.buildReport();
    return parsed;
  }

 private:
  orvek_testing::ScratchFolder folder_;
};

const std::string kHead =
    "/*[[ ERROR_TYPE = \"int\", ERROR_VARNAME = \"e\", ERROR_MACRO = \"check\",\n"
    "     ERROR_LABEL = \"Done\" ]]*/\n";
const std::string kStep =
    "template static int Step(int n);\n"
    "template static int Step(int n)\n"
    "{\n"
    "    int local = n;\n"
    "    return local;\n"
    "}\n";

TEST(DeclaredNamesTest, TheFileLevelAndTheHeadersBesideIt) {
  for (const bool exclude : {false, true}) {
    SCOPED_TRACE(exclude ? "exclude mode" : "prologue mode");
    TemplateWithHeaders files((exclude ? "/*[[ EXCLUDE_UNREFERENCED_CONSTRUCTS ]]*/\n" : "") +
                              kHead +
                              "#include <string.h>\n"
                              "#include \"device.h\"\n"
                              "#include \"missing.h\"\n"
                              "#define MAX_SAMPLES 64\n"
                              "#define HALF (32)\n"
                              "#define LIMIT (MAX_SAMPLES - 1)\n"
                              "#define SQUARE(x) ((x) * (x))\n"
                              "#define MASK 0x1Fu\n"
                              "typedef enum { MODE_A, MODE_B } Mode;\n"
                              "static int rounds = 1;\n" +
                              kStep);
    files.header("device.h",
                 "#ifndef DEVICE_H\n#define DEVICE_H\n#include <stdint.h>\n#include \"more.h\"\n"
                 "typedef struct Device Device;\nint deviceOpen(const char *name);\n#endif\n");
    files.header("more.h", "#define DEVICE_BLOCK 128\n");
    const std::unique_ptr<const Template> parsed = files.parse();
    ASSERT_NE(parsed, nullptr);
    const DeclaredNames names(*parsed);

    for (const char* name : {"MAX_SAMPLES", "SQUARE", "MODE_B", "Mode", "rounds"}) {
      EXPECT_TRUE(names.inTemplate(name)) << name;
    }
    // A function's own names are not the file's, and directive values are
    // texts, not declarations.
    for (const char* name : {"local", "n", "check"}) {
      EXPECT_FALSE(names.anywhere(name)) << name;
    }
    ASSERT_NE(names.headerHolding("deviceOpen"), nullptr);
    EXPECT_EQ(*names.headerHolding("deviceOpen"), "device.h");
    ASSERT_NE(names.headerHolding("DEVICE_BLOCK"), nullptr);
    EXPECT_EQ(*names.headerHolding("DEVICE_BLOCK"), "more.h");
    EXPECT_FALSE(names.inTemplate("deviceOpen"));

    // Only a #define of the template counts as a number, parenthesised or not.
    EXPECT_EQ(names.definedNumber("MAX_SAMPLES"), 64);
    EXPECT_EQ(names.definedNumber("HALF"), 32);
    EXPECT_EQ(names.definedNumber("MASK"), 31);
    EXPECT_EQ(names.definedNumber("LIMIT"), std::nullopt);
    EXPECT_EQ(names.definedNumber("SQUARE"), std::nullopt);
    EXPECT_EQ(names.definedNumber("DEVICE_BLOCK"), std::nullopt);

    EXPECT_TRUE(names.includesSystemHeader("string.h"));
    EXPECT_TRUE(names.includesSystemHeader("stdint.h"));
    EXPECT_FALSE(names.includesSystemHeader("stdio.h"));
  }
}

TEST(DeclaredNamesTest, AHeaderThatIncludesItselfIsReadOnce) {
  TemplateWithHeaders files(kHead + "#include \"loop.h\"\n" + kStep);
  files.header("loop.h", "#include \"loop.h\"\nint looped;\n");
  const std::unique_ptr<const Template> parsed = files.parse();
  ASSERT_NE(parsed, nullptr);
  const DeclaredNames names(*parsed);
  EXPECT_NE(names.headerHolding("looped"), nullptr);
}

}  // namespace
}  // namespace CCodeGenerator
