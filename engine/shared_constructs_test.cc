#include "engine/shared_constructs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/emitted_functions.h"
#include "frontend/test_template_file.h"

namespace CCodeGenerator {
namespace {

using testing::TemplateFromText;

// Exclude mode: utility functions reached directly, through other utility
// functions, through INIT and DISCARD values and from an inline template;
// constructs that only an unreferenced function uses; two globals on one
// line, named in the opposite order.
const char* const kExcludeModeTemplate =
    R"(/*[[ EXCLUDE_UNREFERENCED_CONSTRUCTS, ERROR_TYPE = "int",
     ERROR_VARNAME = "err", ERROR_MACRO = "CHECK", ERROR_LABEL = "Error" ]]*/
#include <stdlib.h>

#define LIMIT 8
#define UNUSED_LIMIT 9
typedef int Unused;
typedef int Count;
int zeta; int alpha;

utility static int helperB(int x);
utility static int helperA(int x);
utility static int fromInit(void);
utility static void fromDiscard(int x);
utility static int fromInline(int n);
utility static int unreferenced(Unused u);
template static int First(int x);
template static int Second(int x);
template inline static void Inline(int n);

utility static int helperB(int x)
{
    return x + LIMIT;
}

utility static int helperA(int x)
{
    Count c = helperB(x);
    return c + alpha + zeta;
}

utility static int fromInit(void)
{
    return 0;
}

utility static void fromDiscard(int x)
{
    (void)First;
    (void)x;
}

utility static int fromInline(int n)
{
    return n;
}

utility static int unreferenced(Unused u)
{
    return helperB(u) + UNUSED_LIMIT;
}

template static int First(int x)
{
    return helperA(x);
}

template static int Second(int x /*[[ INIT = "x = fromInit();", DISCARD = "fromDiscard(x);" ]]*/)
{
    return x;
}

template inline static void Inline(int n)
{
    n = fromInline(n);
}
)";

std::vector<std::string> namesOf(const std::vector<const CodeConstruct*>& constructs) {
  std::vector<std::string> names;
  for (const CodeConstruct* construct : constructs) {
    std::string name;
    construct->getName(name);
    names.push_back(name);
  }
  return names;
}

std::vector<const TemplateFunction*> templateFunctions(const Template& file,
                                                       const std::vector<std::string>& names) {
  std::vector<const TemplateFunction*> functions;
  for (const std::string& name : names) {
    const TemplateFunction* function = file.templateFunction(name);
    EXPECT_NE(function, nullptr) << name;
    functions.push_back(function);
  }
  return functions;
}

class SharedConstructsTest : public ::testing::Test {
 protected:
  EmittedFunctions emitted;
};

TEST_F(SharedConstructsTest, ClosureIsBreadthFirstAndSortsIntoFileOrder) {
  TemplateFromText parsed(kExcludeModeTemplate);
  ASSERT_TRUE(parsed.ok()) << parsed.report();
  const Template& file = parsed.file();
  std::vector<const CodeConstruct*> functions;
  std::vector<const CodeConstruct*> others;
  // The steps wrote Second's INIT and DISCARD code.
  WrittenNames written;
  for (const Parameter* parameter : file.templateFunction("Second")->parameters) {
    written.addDirective(parameter->initDirective());
    written.addDirective(parameter->discardDirective());
  }
  collectSharedConstructs(file, templateFunctions(file, {"First", "Second", "Inline"}), written,
                          functions, others);

  // Discovery: what the roots' written text names (First's definition,
  // Inline's copied body; Second's definition names nothing), then the INIT
  // and DISCARD code written, then what helperA names, then what helperB
  // names.  The template function that fromDiscard names is no candidate.
  EXPECT_EQ(namesOf(functions), (std::vector<std::string>{"helperA", "fromInline", "fromInit",
                                                          "fromDiscard", "helperB"}));
  EXPECT_EQ(namesOf(others), (std::vector<std::string>{"Count", "alpha", "zeta", "LIMIT"}));

  sortBySourcePosition(functions);
  sortBySourcePosition(others);
  EXPECT_EQ(namesOf(functions), (std::vector<std::string>{"helperB", "helperA", "fromInit",
                                                          "fromDiscard", "fromInline"}));
  // zeta and alpha share a line: the column decides.
  EXPECT_EQ(namesOf(others), (std::vector<std::string>{"LIMIT", "Count", "zeta", "alpha"}));
}

TEST_F(SharedConstructsTest, WrittenTextsHoldOnlyWhatTheRootsReach) {
  TemplateFromText parsed(kExcludeModeTemplate);
  ASSERT_TRUE(parsed.ok()) << parsed.report();
  const Template& file = parsed.file();
  std::vector<const CodeConstruct*> functions;
  std::vector<const CodeConstruct*> others;
  collectSharedConstructs(file, templateFunctions(file, {"First"}), WrittenNames(), functions,
                          others);
  sortBySourcePosition(functions);
  sortBySourcePosition(others);

  std::string constructText;
  for (const CodeConstruct* construct : others)
    writeSharedConstruct(*construct, constructText);
  std::string prototypes;
  std::string definitions;
  for (const CodeConstruct* construct : functions) {
    const auto& function = static_cast<const Function&>(*construct);
    writeSharedFunctionPrototype(function, prototypes);
    emitted.writeFunctionDefinition(function, definitions);
  }

  // Blanks at the end of a construct are never written, so the two globals
  // of one line run together.
  EXPECT_EQ(constructText, "#define LIMIT 8\ntypedef int Count;\nint zeta;int alpha;\n\n");
  EXPECT_EQ(prototypes, "static int helperB(int x);\nstatic int helperA(int x);\n");
  EXPECT_EQ(definitions,
            "static int helperB(int x)\n{\n    return x + LIMIT;\n}\n\n"
            "static int helperA(int x)\n{\n    Count c = helperB(x);\n"
            "    return c + alpha + zeta;\n}\n\n");
}

TEST_F(SharedConstructsTest, OutsideExcludeModeOnlyFunctionsAreShared) {
  TemplateFromText parsed(R"(/*[[ ERROR_TYPE = "int" ]]*/
#define LIMIT 8
typedef int Count;
utility static int helper(Count c);
utility static int unused(void);
template static int Run(int x);
utility static int helper(Count c)
{
    return c + LIMIT;
}
utility static int unused(void)
{
    return 0;
}
template static int Run(int x)
{
    return helper(x);
}
)");
  ASSERT_TRUE(parsed.ok()) << parsed.report();
  std::vector<const CodeConstruct*> functions;
  std::vector<const CodeConstruct*> others = {nullptr};  // cleared by the call
  collectSharedConstructs(parsed.file(), templateFunctions(parsed.file(), {"Run"}), WrittenNames(),
                          functions, others);
  EXPECT_EQ(namesOf(functions), (std::vector<std::string>{"helper"}));
  EXPECT_TRUE(others.empty());
}

// The generated function writes the error type, the error macro and the
// error variable's first value itself: in exclude mode what they name is
// reached, and what that names in turn, although no template names it.
TEST_F(SharedConstructsTest, ErrorDirectivesReachWhatTheyName) {
  TemplateFromText parsed(R"(/*[[ EXCLUDE_UNREFERENCED_CONSTRUCTS, ERROR_TYPE = "Status",
     ERROR_VARNAME = "err", ERROR_INIT = "STATUS_OK", ERROR_MACRO = "check",
     ERROR_LABEL = "Error" ]]*/
#define FAILED(s) ((s) != STATUS_OK)
#define STATUS_OK 0
#define UNUSED 1
#define check(call) do { err = (call); if (FAILED (err)) goto Error; } while (0)
typedef int Status;
typedef int Other;
template inline static void Step(int n);
template inline static void Step(int n)
{
    n = n + 1;
}
)");
  ASSERT_TRUE(parsed.ok()) << parsed.report();
  std::vector<const CodeConstruct*> functions;
  std::vector<const CodeConstruct*> others;
  collectSharedConstructs(parsed.file(), templateFunctions(parsed.file(), {"Step"}), WrittenNames(),
                          functions, others);
  EXPECT_TRUE(functions.empty());
  EXPECT_EQ(namesOf(others), (std::vector<std::string>{"Status", "check", "STATUS_OK", "FAILED"}));
}

// What the generated function writes counts, and only that: a name in an
// inline template's definition that the copied body leaves out (after the
// label) reaches nothing, and nor does an INIT text of the template that no
// step writes; a type a declaration writes and a lookup table's name do.  An
// enumeration is reached through its constants; a conditional group stays
// in the prologue whole, and what it names counts.
TEST_F(SharedConstructsTest, WrittenNamesEnumerationConstantsAndThePrologueReachConstructs) {
  TemplateFromText parsed(R"(/*[[ EXCLUDE_UNREFERENCED_CONSTRUCTS, ERROR_TYPE = "int",
     ERROR_VARNAME = "err", ERROR_MACRO = "check", ERROR_LABEL = "Error" ]]*/
#define BASE 4
#define AFTER_LABEL 1
#define IN_INIT 2
#if BASE > 2
#define LIMIT (BASE * 2)
#else
#define LIMIT BASE
#endif
typedef enum { MODE_A, MODE_B = (1 << 2), MODE_C } Mode;
enum Edge { EDGE_RISING, EDGE_FALLING };
typedef struct { int n; } Count;
template inline static void Step(int n /*[[ INIT = "n = IN_INIT;" ]]*/);
template inline static void Step(int n /*[[ INIT = "n = IN_INIT;" ]]*/)
{
    n = n + 1;
Error:
    n = AFTER_LABEL;
}
)");
  ASSERT_TRUE(parsed.ok()) << parsed.report();
  std::vector<const CodeConstruct*> functions;
  std::vector<const CodeConstruct*> others;
  const TemplateFunction& step = *parsed.file().templateFunction("Step");
  const Parameter counted("total", "Count", 1, false, {});
  WrittenNames written;
  written.addTableName("MODE_C");
  written.addTableName("EDGE_FALLING | 1");
  written.addType(&counted);
  collectSharedConstructs(parsed.file(), {&step}, written, functions, others);
  EXPECT_TRUE(functions.empty());
  sortBySourcePosition(others);
  EXPECT_EQ(namesOf(others), (std::vector<std::string>{"BASE", "Mode", "Edge", "Count"}));
  EXPECT_NE(parsed.file().prologueText().find("#if BASE > 2\n#define LIMIT (BASE * 2)\n#else\n"
                                              "#define LIMIT BASE\n#endif\n"),
            std::string::npos)
      << parsed.file().prologueText();
}

}  // namespace
}  // namespace CCodeGenerator
