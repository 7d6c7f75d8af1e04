// Proves generation on real C: each example task is generated with the built
// orvek-codegen, the generated source is compiled with the system C compiler,
// linked with a small program that calls the generated function on real data
// and checks its results, and that program is run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/program_run.h"

namespace {

const std::string kSourceDir = ORVEK_SOURCE_DIR;

// What the generated code must compile under.  No warning is switched off:
// the fixed text of the generator is valid C99 (three-slash comments become
// "//" comments, array parameters sized by an earlier parameter are
// variable-length array parameters, CR LF line ends are read as line ends),
// and the templates leave nothing unused.  The include paths are the
// libraries' public headers (daq.h, text_mends_types.h), which the templates
// and the generated headers include, and the folder of the generated header,
// which the calling program includes.  The header alone must compile as C
// and as C++, which its extern "C" block promises.
const std::vector<std::string> kCompilerFlags = {"-std=c99", "-Wall", "-Wextra", "-Werror"};
const std::vector<std::string> kCxxCompilerFlags = {"-std=c++11", "-Wall", "-Wextra", "-Werror"};

using orvek_testing::ProgramRun;
using orvek_testing::readBytes;
using orvek_testing::ScratchFolder;

// Runs `words` (the first one a path) with the test's environment, both
// output streams going to one capture, `out`.
ProgramRun runCommand(const std::vector<std::string>& words) {
  orvek_testing::RunOptions options;
  options.mergeErrorIntoOut = true;
  return orvek_testing::runProgram(
      words[0], std::vector<std::string>(words.begin() + 1, words.end()), options);
}

// The compiler `name` (`cc`, `c++`) on the search path, or empty when there
// is none.
std::string findCompiler(const std::string& name) {
  return orvek_testing::findOnPath(name);
}

// The generated function, from its first line to its closing brace.
std::string generatedFunction(const std::string& source, const std::string& firstWords) {
  const size_t start = source.find("\n" + firstWords);
  if (start == std::string::npos) {
    return "";
  }
  const size_t end = source.find("\n}\n", start);
  return end == std::string::npos ? "" : source.substr(start + 1, end + 3 - (start + 1));
}

struct Example {
  std::string task;  // relative to the source folder
  std::string name;  // of the generated files and of the calling program
  // Whether the header declares what its prototype names, so that it
  // compiles alone: the template includes its types there.
  bool headerStandsAlone = true;
};

// Names the parameter of a test by its task, in test lists and ctest names.
void PrintTo(const Example& example, std::ostream* out) {
  *out << example.task;
}

class ExamplePrograms : public testing::Test {
 protected:
  void SetUp() override {
    compiler_ = findCompiler("cc");
    if (compiler_.empty()) {
      GTEST_SKIP() << "no C compiler 'cc' on the search path";
    }
    cxxCompiler_ = findCompiler("c++");
    ASSERT_FALSE(scratch_.path().empty()) << "cannot create a temporary folder";
  }

  // Compiles a file that includes only the generated header, as C and, when
  // there is a C++ compiler, as C++.
  void compileHeaderAlone(const Example& example, const std::vector<std::string>& includePaths) {
    const std::string folder = scratch_.path();
    struct Language {
      const std::string& compiler;
      const std::vector<std::string>& flags;
      std::string file;
    };
    const Language languages[] = {
        {compiler_, kCompilerFlags, folder + "/" + example.name + "_header.c"},
        {cxxCompiler_, kCxxCompilerFlags, folder + "/" + example.name + "_header.cc"},
    };
    for (const Language& language : languages) {
      if (language.compiler.empty()) {
        std::cerr << "no C++ compiler 'c++' on the search path: " << example.task
                  << "'s header is compiled as C only\n";
        continue;
      }
      scratch_.write(std::filesystem::path(language.file).filename().string(),
                     "#include \"" + example.name + ".h\"\n");
      std::vector<std::string> compile = {language.compiler};
      compile.insert(compile.end(), language.flags.begin(), language.flags.end());
      compile.insert(compile.end(), includePaths.begin(), includePaths.end());
      compile.insert(compile.end(), {"-c", language.file, "-o", language.file + ".o"});
      const ProgramRun compiled = runCommand(compile);
      EXPECT_EQ(compiled.exitStatus, 0)
          << "the header generated from " << example.task << " does not compile alone with "
          << language.compiler << ":\n"
          << compiled.out << "\n--- " << example.name << ".h\n"
          << readBytes(folder + "/" + example.name + ".h");
    }
  }

  // The header generated for an example.
  std::string headerOf(const Example& example) const {
    return readBytes(scratch_.path() + "/" + example.name + ".h");
  }

  // Generates `example` into the scratch folder, compiles it, links it with
  // testdata/examples/<name>_main.c and runs the program.  Returns the
  // generated source text, empty when generation failed.
  std::string generateCompileAndRun(const Example& example, bool crLf) {
    const std::string folder = scratch_.path();
    const std::string source = folder + "/" + example.name + ".c";
    const std::string header = folder + "/" + example.name + ".h";
    const std::string object = folder + "/" + example.name + ".o";
    const std::string program = folder + "/" + example.name;

    std::vector<std::string> generate = {ORVEK_CODEGEN_PATH, "generate",
                                         kSourceDir + "/" + example.task, "-o", source};
    if (crLf) {
      generate.push_back("--crlf");
    }
    const ProgramRun generated = runCommand(generate);
    if (generated.exitStatus != 0) {
      ADD_FAILURE() << "orvek-codegen generate " << example.task << " exited with "
                    << generated.exitStatus << ":\n"
                    << generated.out;
      return "";
    }
    // The bundled tasks are meant to be right: no warning either.
    EXPECT_EQ(generated.out, "wrote " + source + " and " + header + "\n");
    const std::string sourceText = readBytes(source);

    const std::vector<std::string> includePaths = {
        "-I", kSourceDir + "/examples/daq", "-I", kSourceDir + "/testdata/examples", "-I", folder};
    if (example.headerStandsAlone)
      compileHeaderAlone(example, includePaths);
    std::vector<std::string> compile = {compiler_};
    compile.insert(compile.end(), kCompilerFlags.begin(), kCompilerFlags.end());
    compile.insert(compile.end(), includePaths.begin(), includePaths.end());
    std::vector<std::string> compileSource = compile;
    compileSource.insert(compileSource.end(), {"-c", source, "-o", object});
    const ProgramRun compiled = runCommand(compileSource);
    if (compiled.exitStatus != 0) {
      ADD_FAILURE() << "the C compiler rejects the source generated from " << example.task << ":\n"
                    << compiled.out << "\n--- " << source << "\n"
                    << sourceText;
      return sourceText;
    }

    std::vector<std::string> link = compile;
    link.insert(link.end(), {kSourceDir + "/testdata/examples/" + example.name + "_main.c", object,
                             "-o", program});
    const ProgramRun linked = runCommand(link);
    if (linked.exitStatus != 0) {
      ADD_FAILURE() << "the calling program does not build with the code generated from "
                    << example.task << ":\n"
                    << linked.out << "\n--- " << header << "\n"
                    << readBytes(header);
      return sourceText;
    }

    const ProgramRun ran = runCommand({program});
    EXPECT_EQ(ran.exitStatus, 0) << "the program built from " << example.task
                                 << " finds wrong results:\n"
                                 << ran.out << "\n--- " << source << "\n"
                                 << sourceText;
    return sourceText;
  }

 private:
  std::string compiler_;
  std::string cxxCompiler_;
  ScratchFolder scratch_;
};

class ExampleProgramsFromTasks : public ExamplePrograms,
                                 public testing::WithParamInterface<Example> {};

// The files are written with CR LF line ends, as the module writes them for
// its Windows host, which C compilers read as line ends.
TEST_P(ExampleProgramsFromTasks, GeneratedCodeCompilesAndComputesTheResults) {
  generateCompileAndRun(GetParam(), true);
}

INSTANTIATE_TEST_SUITE_P(Daq, ExampleProgramsFromTasks,
                         testing::Values(Example{"examples/daq/acquire.json", "acquire"},
                                         Example{"examples/daq/two_channels.json", "two_channels"},
                                         Example{"examples/daq/smooth.json", "smooth"}),
                         [](const testing::TestParamInfo<Example>& info) {
                           return info.param.name;
                         });

// The function input data feeds step 0 while step 1 declares its own data,
// and both steps have an output parameter called error beside the error
// variable error: the step variables take the next free suffix.
TEST_F(ExamplePrograms, StepVariablesDoNotTakeTheNamesOfInputsOrTheErrorVariable) {
  const std::string source =
      generateCompileAndRun({"testdata/examples/name_collisions.json", "name_collisions"}, false);
  EXPECT_EQ(generatedFunction(source, "DaqStatus CompareWithReferences("),
            "DaqStatus CompareWithReferences(const double data[DAQ_MAX_SAMPLES],\n"
            "                                int dataSize,\n"
            "                                double *deviation,\n"
            "                                double *fixedDeviation)\n"
            "{\n"
            "\tDaqStatus error = 0;\n"
            "    double reference[4] = {1,2,3,4};\n"
            "    double error1 = 0.0;\n"
            "    double data1[3] = {1.5,2,2.75};\n"
            "    double reference1[3] = {1,2,3};\n"
            "    double error2 = 0.0;\n"
            "\n"
            "\tfltCheck(FltDeviation(data, reference, dataSize, &error1));\n"
            "\n"
            "\tfltCheck(FltDeviation(data1, reference1, 3, &error2));\n"
            "\n"
            "    *deviation = error1;\n"
            "    *fixedDeviation = error2;\n"
            "\n"
            "Error:\n"
            "\treturn error;\n"
            "}\n");
}

// Step 1 takes the signal, its count and the gain from step 0, which passed
// the count and the gain as literals; step 2 takes them from step 1, which
// was fed them by links.  Each passes what the feeding step passed.
TEST_F(ExamplePrograms, LinksToLiteralsAndToLinkedParametersPassTheSameText) {
  const std::string source =
      generateCompileAndRun({"testdata/examples/literal_links.json", "literal_links"}, false);
  EXPECT_EQ(generatedFunction(source, "DaqStatus ThreeGains("),
            "DaqStatus ThreeGains(double first[DAQ_MAX_SAMPLES],\n"
            "                     double second[DAQ_MAX_SAMPLES],\n"
            "                     double third[DAQ_MAX_SAMPLES])\n"
            "{\n"
            "\tDaqStatus error = 0;\n"
            "    double input[4] = {1,2,3,4};\n"
            "    double output[DAQ_MAX_SAMPLES];\n"
            "    double output1[DAQ_MAX_SAMPLES];\n"
            "    double output2[DAQ_MAX_SAMPLES];\n"
            "\n"
            "\tfltCheck(FltGain(input, 4, 2, 0.5, output));\n"
            "\n"
            "\tfltCheck(FltGain(input, 4, 2, -1, output1));\n"
            "\n"
            "\tfltCheck(FltGain(input, 4, 2, 10, output2));\n"
            "\n"
            "    memcpy (first, output, sizeof(double) * DAQ_MAX_SAMPLES);\n"
            "    memcpy (second, output1, sizeof(double) * DAQ_MAX_SAMPLES);\n"
            "    memcpy (third, output2, sizeof(double) * DAQ_MAX_SAMPLES);\n"
            "\n"
            "Error:\n"
            "\treturn error;\n"
            "}\n");
}

// The sample template of the README, examples/acquire.c, includes
// acq_device.h from examples/, which the compiler finds through CPATH here;
// the calling program supplies the device's functions.
TEST_F(ExamplePrograms, TheReadmeSampleTemplateCompilesWithItsDeviceHeader) {
  const char* previous = std::getenv("CPATH");
  const std::string kept = previous != nullptr ? previous : "";
  setenv("CPATH", (kSourceDir + "/examples").c_str(), 1);
  // Its header names AcqStatus, which only acq_device.h declares: the
  // template adds no include to the header, so a caller includes that first.
  const std::string source = generateCompileAndRun({"examples/acquire.json", "acq", false}, false);
  if (previous != nullptr) {
    setenv("CPATH", kept.c_str(), 1);
  } else {
    unsetenv("CPATH");
  }
  EXPECT_EQ(generatedFunction(source, "AcqStatus AcquireSamples("),
            "AcqStatus AcquireSamples(double rate,\n"
            "                         double block[8])\n"
            "{\n"
            "\tAcqStatus status = ACQ_OK;\n"
            "    AcqDevice *device = NULL;\n"
            "\n"
            "\tacqCheck(AcqOpen(\"dev0/ai1\", &device));\n"
            "\n"
            "\tacqCheck(AcqRead(device, rate, block, 8));\n"
            "\n"
            "Error:\n"
            "\treturn status;\n"
            "}\n");
}

// Faults of plain template rules, mended: a string value with quotes,
// backslashes, control characters and a trigraph arrives byte for byte; array
// sizes and initial values that name parameters passed as literals use the
// literals (the negative one in parentheses); outputs fed by links update the
// feeding step's variable in place, and the copy to the function output reads
// it; an output bound to a parameter of the generated function is written
// through it; an input array without a size is the caller's array itself; in
// exclude mode the error macro and the error variable's first
// value reach the file with what they name, although no template names them;
// the largest unsigned and the smallest signed 64-bit values are constants a
// C99 compiler takes; a negative argument after a minus stays a subtraction.
TEST_F(ExamplePrograms, MendedFaultsGiveCorrectC) {
  const std::string source =
      generateCompileAndRun({"testdata/examples/mends.json", "mends"}, false);
  EXPECT_EQ(generatedFunction(source, "int MendTask("),
            "int MendTask(int *calls,\n"
            "             const double *samples,\n"
            "             int sampleCount,\n"
            "             char label[64],\n"
            "             double values[5],\n"
            "             int *filledCount,\n"
            "             int *remainingCount,\n"
            "             char **sentence,\n"
            "             double *total,\n"
            "             unsigned long long *bigValue,\n"
            "             long long *smallValue,\n"
            "             int *loweredValue)\n"
            "{\n"
            "\tint status = MND_OK;\n"
            "    char copy[64];\n"
            "    double data[5];\n"
            "    int filled = 5 * 0;\n"
            "    int remaining = 0-(-3);\n"
            "    char *text = NULL;\n"
            "    double sum;\n"
            "    unsigned long long bigCopy;\n"
            "    long long smallCopy;\n"
            "    int lowered;\n"
            "\n"
            "\tmndCheck(MndCopyText(\"say \\\"hi\\\" C:\\\\new ?\\?= \\001\\177\\ttab end\\\\\", "
            "copy));\n"
            "\n"
            "\tmndCheck(MndFill(data, 5, 2.5, &filled, -3, &remaining));\n"
            "\n"
            "\tmndCheck(MndAdd(data, 5, 1));\n"
            "\n"
            "\tmndCheck(MndIncrement(&filled));\n"
            "\n"
            "\tmndCheck(MndIncrement(calls));\n"
            "\n"
            "\tmndCheck(MndIncrement(calls));\n"
            "\n"
            "\tmndCheck(MndAppend(&text, \"in\"));\n"
            "\n"
            "\tmndCheck(MndAppend(&text, \" place\"));\n"
            "\n"
            "\tmndCheck(MndSum(samples, sampleCount, &sum));\n"
            "\n"
            "\tmndCheck(MndWide(18446744073709551615u, (-9223372036854775807 - 1), \n"
            "\t\t&bigCopy, &smallCopy));\n"
            "\n"
            "    lowered = 10- -5;\n"
            "\n"
            "    memcpy (label, copy, sizeof(char) * 64);\n"
            "    memcpy (values, data, sizeof(double) * 5);\n"
            "    *filledCount = filled;\n"
            "    *remainingCount = remaining;\n"
            "    *sentence = text;\n"
            "    text = 0;\n"
            "    *total = sum;\n"
            "    *bigValue = bigCopy;\n"
            "    *smallValue = smallCopy;\n"
            "    *loweredValue = lowered;\n"
            "\n"
            "Done:\n"
            "    free (text);\n"
            "\treturn status;\n"
            "}\n");
  for (const std::string define :
       {"#define MND_FAILED(result)", "#define MND_OK 0", "#define mndCheck(call)"}) {
    EXPECT_NE(source.find("\n" + define), std::string::npos) << define;
  }
  EXPECT_EQ(source.find("MND_UNUSED"), std::string::npos);
}

// Faults of the generated text, mended (the template's comments name each):
// a member name after `->` stays, and an output that the inline body reaches
// through its address is written `(&cfg)->`; INIT and DISCARD code read the
// literals the step passes (a lookup table's name, a string) and, for an
// output bound to the caller's pointer, what it points to; the array linked
// beside an output of the same SIZE_PARAM passes the feeding array's size,
// which the output's size reads too; in exclude mode what only INIT,
// DISCARD, ARRAY_SIZE, INITIAL_VALUE or a lookup table's name write is kept,
// and so is an enumeration whose constant is written, and a conditional
// group stays whole in the prologue; strings initialise char arrays; the
// inline body that ends in an unbraced if is a block of its own; a constant
// array input keeps its const and, sized by the input after it, is declared
// as a pointer, and so does an output that is a pointer to constant text;
// the header declares every array as a pointer.
TEST_F(ExamplePrograms, TheGeneratedTextMeansWhatTheTemplateSays) {
  const Example example{"testdata/examples/text_mends.json", "text_mends"};
  const std::string source = generateCompileAndRun(example, false);
  EXPECT_EQ(generatedFunction(source, "int TextMends("),
            "int TextMends(int *calls,\n"
            "              const double *values,\n"
            "              int n,\n"
            "              TxConfig *config,\n"
            "              TxHandle *opened,\n"
            "              double doubled[5],\n"
            "              double *clipped,\n"
            "              char label[TX_NAME_LENGTH],\n"
            "              int *textLength,\n"
            "              double *total,\n"
            "              const char **unitName)\n"
            "{\n"
            "\tint status = 0;\n"
            "    TxConfig cfg;\n"
            "    TxHandle handle;\n"
            "    double block[5];\n"
            "    double output[5];\n"
            "    double value = TX_CLIP * 4;\n"
            "    char name[TX_NAME_LENGTH] = \"abc\";\n"
            "    char copy[TX_NAME_LENGTH];\n"
            "    char text[] = \"hello\";\n"
            "    int length;\n"
            "    double sum;\n"
            "    const char *unit;\n"
            "\n"
            "    txOpen (&handle, TX_RANGE_HIGH, \"probe\");\n"
            "    *calls = TX_START;\n"
            "\n"
            "    (&cfg)->count = 3;\n"
            "    (&cfg)->level = TX_LEVEL;\n"
            "    (&cfg)->mode = TX_MODE_SCALED;\n"
            "\n"
            "\ttxCheck(TxOpen(&handle, TX_RANGE_HIGH, \"probe\"));\n"
            "\n"
            "\ttxCheck(TxMake(block, 5));\n"
            "\n"
            "\ttxCheck(TxDouble(block, 5, output));\n"
            "\n"
            "    {\n"
            "    if (value > TX_CLIP)\n"
            "        value = TX_CLIP;\n"
            "    }\n"
            "\n"
            "\ttxCheck(TxCounter(calls));\n"
            "\n"
            "\ttxCheck(TxLabel(name, copy));\n"
            "\n"
            "\ttxCheck(TxMeasure(text, &length));\n"
            "\n"
            "\ttxCheck(TxSum(values, n, &sum));\n"
            "\n"
            "\ttxCheck(TxUnit(&unit));\n"
            "\n"
            "    *config = cfg;\n"
            "    *opened = handle;\n"
            "    memcpy (doubled, output, sizeof(double) * 5);\n"
            "    *clipped = value;\n"
            "    memcpy (label, copy, sizeof(char) * TX_NAME_LENGTH);\n"
            "    *textLength = length;\n"
            "    *total = sum;\n"
            "    *unitName = unit;\n"
            "    unit = 0;\n"
            "\n"
            "Done:\n"
            "    txClose (&handle);\n"
            "    *calls += TX_BONUS;\n"
            "\treturn status;\n"
            "}\n");
  // What the written texts name, and nothing else.
  for (const std::string kept :
       {"#define TX_LEVEL 7", "#define TX_RANGE_HIGH 2", "#define TX_NAME_LENGTH 16",
        "#define TX_START (-1)", "#define TX_BONUS 100",
        "typedef enum { TX_MODE_PLAIN, TX_MODE_SCALED } TxMode;",
        "#if defined(TX_WIDE)\n#define TX_CLIP 1000.0\n#else\n#define TX_CLIP 2.5\n#endif\n",
        "static int txOpen(TxHandle *handle, int range, const char *name);"}) {
    EXPECT_NE(source.find(kept), std::string::npos) << kept;
  }
  for (const std::string left : {"TX_RANGE_LOW", "TX_UNUSED"})
    EXPECT_EQ(source.find(left), std::string::npos) << left;
  const std::string header = headerOf(example);
  EXPECT_NE(header.find("#ifndef TEXT_MENDS_INCLUDE\n"), std::string::npos) << header;
  EXPECT_NE(header.find("              const double *values,\n"
                        "              int n,\n"
                        "              TxConfig *config,\n"
                        "              TxHandle *opened,\n"
                        "              double *doubled,\n"
                        "              double *clipped,\n"
                        "              char *label,\n"),
            std::string::npos)
      << header;
}

// Steps that are all inline bodies without the error macro: nothing can
// jump to the error label, so it is left out (an unused label is a warning).
TEST_F(ExamplePrograms, ALabelNothingJumpsToIsLeftOut) {
  const std::string source = generateCompileAndRun(
      {"testdata/examples/text_mends_inline.json", "text_mends_inline"}, false);
  EXPECT_EQ(generatedFunction(source, "int ConfigureAndClip("),
            "int ConfigureAndClip(TxConfig *config,\n"
            "                     double *clipped)\n"
            "{\n"
            "\tint status = 0;\n"
            "    TxConfig cfg;\n"
            "    double value = TX_CLIP * 4;\n"
            "\n"
            "    (&cfg)->count = 2;\n"
            "    (&cfg)->level = TX_LEVEL;\n"
            "    (&cfg)->mode = TX_MODE_PLAIN;\n"
            "\n"
            "    {\n"
            "    if (value > TX_CLIP)\n"
            "        value = TX_CLIP;\n"
            "    }\n"
            "\n"
            "    *config = cfg;\n"
            "    *clipped = value;\n"
            "\n"
            "\treturn status;\n"
            "}\n");
}

// AUTO_GEN_ARRAY_SIZE_PARAMS: the size output of an array whose SIZE_PARAM
// the step is given returns what it was given; an input array whose
// ARRAY_SIZE names the size parameter added after it is a pointer.
TEST_F(ExamplePrograms, SizeParametersAreDeclaredAsTheyCanBe) {
  const std::string source =
      generateCompileAndRun({"testdata/examples/text_sizes.json", "text_sizes"}, false);
  EXPECT_EQ(generatedFunction(source, "int MakeAndSum("),
            "int MakeAndSum(const double *values,\n"
            "               int valuesSize,\n"
            "               double made[4],\n"
            "               int *madeSize,\n"
            "               double *total)\n"
            "{\n"
            "\tint status = 0;\n"
            "    double block[4];\n"
            "    double sum;\n"
            "\n"
            "\tszCheck(SzMake(block, 4));\n"
            "\n"
            "\tszCheck(SzSum(values, valuesSize, &sum));\n"
            "\n"
            "    memcpy (made, block, sizeof(double) * 4);\n"
            "    *madeSize = 4;\n"
            "    *total = sum;\n"
            "\n"
            "Done:\n"
            "\treturn status;\n"
            "}\n");
}

}  // namespace
