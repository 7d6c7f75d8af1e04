// Proves generation on real C: each example task is generated with the built
// orvek-codegen, the generated source is compiled with the system C compiler,
// linked with a small program that calls the generated function on real data
// and checks its results, and that program is run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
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
// library's public header daq.h, which the templates and the generated
// headers include, and the folder of the generated header, which the calling
// program includes.
const std::vector<std::string> kCompilerFlags = {"-std=c99", "-Wall", "-Wextra", "-Werror"};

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

// The C compiler `cc` on the search path, or empty when there is none.
std::string findCCompiler() {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    const std::string candidate = (folder.empty() ? "." : folder) + "/cc";
    if (access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  return "";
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
};

// Names the parameter of a test by its task, in test lists and ctest names.
void PrintTo(const Example& example, std::ostream* out) {
  *out << example.task;
}

class ExamplePrograms : public testing::Test {
 protected:
  void SetUp() override {
    compiler_ = findCCompiler();
    if (compiler_.empty()) {
      GTEST_SKIP() << "no C compiler 'cc' on the search path";
    }
    ASSERT_FALSE(scratch_.path().empty()) << "cannot create a temporary folder";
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

    std::vector<std::string> compile = {compiler_};
    compile.insert(compile.end(), kCompilerFlags.begin(), kCompilerFlags.end());
    compile.insert(compile.end(), {"-I", kSourceDir + "/examples/daq", "-I", folder});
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
            "DaqStatus CompareWithReferences(double data[DAQ_MAX_SAMPLES],\n"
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
  const std::string source = generateCompileAndRun({"examples/acquire.json", "acq"}, false);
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
            "             double *samples,\n"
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

}  // namespace
