// Loads the built module OrvekCodeGen.hbw as the program does and talks to
// it through the host object, the generators and the error sink.
#include "host/module/module_host.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "host/module/error_sink.h"
#include "host/module/host_options.h"
#include "host/module/module_request.h"
#include "host/task/task_file.h"
#include "platform/text/unicode.h"
#include "testsupport/program_run.h"

namespace OrvekHost {

using CCodeGenerator::toUtf8;

namespace {

using orvek_testing::builtModulePath;
using orvek_testing::builtTaskLibraryPath;
using orvek_testing::folderOf;
using orvek_testing::ScratchFolder;

std::u16string asciiToUtf16(const std::string& text) {
  return std::u16string(text.begin(), text.end());
}

ModuleLocation builtModule() {
  return {builtModulePath(), "named by --module"};
}

std::string taskPath(const std::string& name) {
  return std::string(ORVEK_SOURCE_DIR) + "/testdata/host/generate/" + name;
}

// Sets or clears an environment variable for one test and puts it back.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name))
      old_ = old;
    if (value != nullptr)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnvironment() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(ModuleHostTest, TheModuleIsNamedByTheOptionTheEnvironmentOrSitsBesideTheProgram) {
  // The test program sits in the build folder, beside the module.
  const std::string beside = folderOf(ORVEK_CODEGEN_PATH) + "/OrvekCodeGen.hbw";
  struct Case {
    const char* option;
    const char* environment;  // null: unset
    std::string expectedPath;
    std::string expectedOrigin;
  };
  const Case cases[] = {
      {"mine.hbw", "/env/theirs.hbw", "mine.hbw", "named by --module"},
      {"", "/env/theirs.hbw", "/env/theirs.hbw", "named by $ORVEK_MODULE"},
      {"", "", beside, "beside the program"},
      {"", nullptr, beside, "beside the program"},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(std::string(testCase.option) + " / " +
                 (testCase.environment ? testCase.environment : "(unset)"));
    const ScopedEnvironment environment("ORVEK_MODULE", testCase.environment);
    const ModuleLocation location = locateModule(testCase.option);
    EXPECT_EQ(location.path, testCase.expectedPath);
    EXPECT_EQ(location.origin, testCase.expectedOrigin);
  }
}

TEST(ModuleHostTest, LoadFailuresNameTheModuleAndTheProblem) {
  const ScratchFolder folder;
  std::ofstream(folder.file("text.hbw")) << std::string(200, 'x');
  struct Case {
    std::string path;
    std::string expectedMessage;
  };
  const Case cases[] = {
      {folder.file("none.hbw"), "cannot load the module '" + folder.file("none.hbw") +
                                    "' (named by --module): No such file or directory"},
      {folder.file("text.hbw"), "cannot load the module '" + folder.file("text.hbw") +
                                    "' (named by --module): invalid ELF header"},
      // A shared object, but not the module: the first export it lacks is named.
      {builtTaskLibraryPath(), "the module '" + builtTaskLibraryPath() +
                                   "' (named by --module) does not export hbwRegister"},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.path);
    try {
      ModuleHost::load({testCase.path, "named by --module"});
      ADD_FAILURE() << "the module loaded";
    } catch (const ModuleError& error) {
      EXPECT_EQ(std::string(error.what()), testCase.expectedMessage);
    }
  }
}

TEST(ModuleHostTest, RegistrationAnnouncesThePackageAndHandsOverBothGenerators) {
  const std::unique_ptr<ModuleHost> host = ModuleHost::load(builtModule());
  const HostHelper& helper = host->helper();

  ASSERT_TRUE(helper.package().has_value());
  const PackageInfo& package = *helper.package();
  EXPECT_EQ(guidText(package.packageId), "{40FB090E-C74A-4D3F-9DEE-038EAEED1E33}");
  EXPECT_EQ(guidText(package.secondId), "{40FB090E-C74A-4D3F-9DEE-038EAEED1E33}");
  EXPECT_EQ(package.folder, u"Orvek Plugins");
  EXPECT_EQ(package.name, u"Orvek Code Generation Package");
  EXPECT_EQ(package.vendor, u"Veltrana");
  EXPECT_FALSE(package.webAddress.empty());
  for (const VersionTriple& triple : package.versions) {
    EXPECT_EQ(triple.major, 1u);
    EXPECT_EQ(triple.minor, 0u);
    EXPECT_EQ(triple.build, 0u);
  }

  EXPECT_EQ(helper.registrationCalls(), 2u);
  ASSERT_EQ(helper.generators().size(), 2u);
  struct Expected {
    const char* classId;
    std::u16string name;
    std::u16string description;
  };
  const Expected expected[] = {
      {"{47EA1837-BE07-4200-A525-880EEF275628}", u"Orvek Code",
       u"Generates Orvek source files which perform your work"},
      {"{E5DB8020-2A60-4DDF-89BE-9A876DF63D97}", u"Orvek Example Code",
       u"Generates Orvek example code"},
  };
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(expected[i].classId);
    const RegisteredGenerator& registered = helper.generators()[i];
    EXPECT_EQ(guidText(registered.classId), expected[i].classId);
    const GeneratorDescription description = describeGenerator(*registered.generator);
    EXPECT_EQ(description.name, expected[i].name);
    EXPECT_EQ(description.description, expected[i].description);
    EXPECT_EQ(guidText(description.identifier), "{47EA1837-BE07-4200-A525-880EEF275628}");
    EXPECT_EQ(host->findGenerator(expected[i].name), registered.generator);
    // The helper holds exactly one reference.
    EXPECT_EQ(registered.generator->AddRef(), 2u);
    EXPECT_EQ(registered.generator->Release(), 1u);
  }
  EXPECT_EQ(host->findGenerator(u"Orvek"), nullptr);

  uint32_t version[3] = {0, 0, 0};
  host->module().exports().hbwGetFrameworkBuildVersion(&version[0], &version[1], &version[2]);
  EXPECT_EQ(version[0], 2u);
  EXPECT_EQ(version[1], 3u);
  EXPECT_EQ(version[2], 0u);
}

TEST(ModuleHostTest, ARefusedRegistrationDoesNotStopTheOther) {
  const std::unique_ptr<LoadedModule> module = LoadedModule::open(builtModule());
  struct Case {
    size_t refused;
    const char* expectedKept;
    std::u16string expectedName;
  };
  const Case cases[] = {
      {0, "{E5DB8020-2A60-4DDF-89BE-9A876DF63D97}", u"Orvek Example Code"},
      {1, "{47EA1837-BE07-4200-A525-880EEF275628}", u"Orvek Code"},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.refused);
    ComPtr<IUnknown> hostObject;
    HostHelper* const helper = HostHelper::create(hostObject);
    helper->refuseRegistration(testCase.refused, E_ACCESSDENIED);
    module->exports().hbwRegister(hostObject.get());
    EXPECT_EQ(helper->registrationCalls(), 2u);
    ASSERT_EQ(helper->generators().size(), 1u);
    IhbwCodeGenerator* const kept = helper->generators()[0].generator;
    EXPECT_EQ(guidText(helper->generators()[0].classId), testCase.expectedKept);
    EXPECT_EQ(describeGenerator(*kept).name, testCase.expectedName);

    // Once the helper lets go, only the reference taken here is left.
    kept->AddRef();
    helper->releaseGenerators();
    EXPECT_TRUE(helper->generators().empty());
    EXPECT_EQ(kept->Release(), 0u);
  }
}

TEST(ModuleHostTest, GenerateCodeWritesTheFilesOrTellsTheSink) {
  const std::unique_ptr<ModuleHost> host = ModuleHost::load(builtModule());
  // The sink prints the cause alone where the generator's fixed message
  // says nothing more; it still receives that message.
  struct Case {
    std::string task;
    HRESULT expectedStatus;
    std::string expectedSinkOutput;
  };
  const Case cases[] = {
      {"chain.json", S_OK, ""},
      {"missing_function.json", E_FAIL,
       "orvek-codegen: error: step 1 names the template function \"Shift\", which " +
           taskPath("scale.c") + " does not define\n"},
      {"no_label.json", E_FAIL,
       "orvek-codegen: error: the template has no ERROR_LABEL directive, which generation "
       "needs\n"},
  };
  for (const std::u16string generatorName : {u"Orvek Code", u"Orvek Example Code"}) {
    IhbwCodeGenerator* const generator = host->findGenerator(generatorName);
    ASSERT_NE(generator, nullptr);
    for (const Case& testCase : cases) {
      SCOPED_TRACE(toUtf8(generatorName) + ": " + testCase.task);
      const ScratchFolder folder;
      const std::unique_ptr<TaskFile> task = TaskFile::read(taskPath(testCase.task));
      ComPtr<IUnknown> options;
      const HostOptions* const hostOptions =
          HostOptions::create({}, asciiToUtf16(folder.file("out.c")), true, options);
      std::ostringstream printed;
      ComPtr<IhbwErrorSink> sinkHolder;
      const ErrorSink* const sink = ErrorSink::create(
          printed, [hostOptions](HRESULT) { return hostOptions->failureCause(); }, sinkHolder);

      const ModuleRequest request(task->task());
      const HRESULT status =
          generator->GenerateCode(request.get(), options.get(), sinkHolder.get());
      EXPECT_EQ(status, testCase.expectedStatus);
      EXPECT_EQ(printed.str(), testCase.expectedSinkOutput);
      EXPECT_EQ(std::filesystem::exists(folder.file("out.c")), SUCCEEDED(testCase.expectedStatus));
      if (FAILED(testCase.expectedStatus)) {
        ASSERT_EQ(sink->reports().size(), 1u);
        const ErrorSink::Report& report = sink->reports()[0];
        EXPECT_EQ(guidText(report.source), "{F60327E8-4590-4572-A859-B622845A4D59}");
        EXPECT_EQ(report.status, testCase.expectedStatus);
        EXPECT_EQ(report.size, sizeof(ErrorReport));
        EXPECT_EQ(report.kind, 5u);
        EXPECT_EQ(report.message,
                  "Unexpected code generation error.  Please check your installation.");
      } else {
        EXPECT_TRUE(sink->reports().empty());
      }
    }
  }
}

TEST(ModuleHostTest, TheSinkCopesWithReportsWithoutAMessage) {
  std::ostringstream printed;
  ComPtr<IhbwErrorSink> sinkHolder;
  const ErrorSink* const sink = ErrorSink::create(
      printed, [](HRESULT) { return "why"; }, sinkHolder);
  ErrorReport shortRecord{};
  shortRecord.size = 8;  // too short to hold a message
  shortRecord.message = nullptr;
  sinkHolder->ReportError(nullptr, E_FAIL, nullptr);
  sinkHolder->ReportError(nullptr, E_FAIL, &shortRecord);
  // A larger string than the text, as generators fill it: the text ends at
  // the first NUL.
  const std::u16string text = u"caf\u00e9 \U0001F600";
  BSTR wide = SysAllocStringLen(nullptr, 20);
  std::copy(text.begin(), text.end(), wide);
  ErrorReport full{};
  full.size = sizeof full;
  full.message = wide;
  sinkHolder->ReportError(nullptr, E_FAIL, &full);
  SysFreeString(wide);
  EXPECT_EQ(printed.str(),
            "orvek-codegen: error: why\norvek-codegen: note: the code generator reported no "
            "message\n"
            "orvek-codegen: error: why\norvek-codegen: note: the code generator reported no "
            "message\n"
            "orvek-codegen: error: why\norvek-codegen: note: the code generator reported: "
            "caf\xC3\xA9 \xF0\x9F\x98\x80\n");
  EXPECT_EQ(sink->reports().size(), 3u);
}

TEST(ModuleHostTest, WithoutACauseTheSinkMessageIsTheErrorLine) {
  std::ostringstream printed;
  ComPtr<IhbwErrorSink> sinkHolder;
  const ErrorSink* const sink = ErrorSink::create(
      printed, [](HRESULT) { return ""; }, sinkHolder);
  BSTR message = SysAllocString(u"Something failed.");
  ErrorReport full{};
  full.size = sizeof full;
  full.message = message;
  sinkHolder->ReportError(nullptr, E_FAIL, &full);
  sinkHolder->ReportError(nullptr, E_OUTOFMEMORY, &full);
  SysFreeString(message);
  EXPECT_EQ(printed.str(),
            "orvek-codegen: error: Something failed.\n"
            "orvek-codegen: note: the generation failed with status 0x80004005\n"
            "orvek-codegen: error: Something failed.\n"
            "orvek-codegen: note: memory ran out during the generation\n");
  ASSERT_EQ(sink->reports().size(), 2u);
  EXPECT_EQ(sink->reports()[0].message, "Something failed.");
}

// The references the module takes of what the host hands it, it gives back:
// after many generations in one process, successful and failing, to files and
// to a code target, every options object, code target and sink holds only
// the host's own reference and every generator the count it had before.  The
// strings the module receives and returns are released by the other side;
// the sanitizer build's leak checker fails the suite if one is left over.
TEST(ModuleHostTest, ManyGenerationsReleaseEverythingExactlyOnce) {
  const std::unique_ptr<ModuleHost> host = ModuleHost::load(builtModule());
  std::vector<IhbwCodeGenerator*> generators;
  std::vector<uint32_t> countsBefore;
  for (const std::u16string name : {u"Orvek Code", u"Orvek Example Code"}) {
    IhbwCodeGenerator* const generator = host->findGenerator(name);
    ASSERT_NE(generator, nullptr);
    generators.push_back(generator);
    countsBefore.push_back(generator->AddRef() - 1);
    generator->Release();
  }
  // The count an object is left with: its AddRef's answer less the one it took.
  const auto countOf = [](IUnknown* object) {
    const uint32_t count = object->AddRef() - 1;
    object->Release();
    return count;
  };

  const ScratchFolder folder;
  std::FILE* const discard = std::fopen("/dev/null", "w");
  ASSERT_NE(discard, nullptr);
  const std::vector<std::string> tasks = {"chain.json", "missing_function.json", "no_label.json",
                                          "broken.json"};
  for (int round = 0; round < 25; ++round) {
    for (IhbwCodeGenerator* generator : generators) {
      for (const std::string& name : tasks) {
        for (const bool toCodeTarget : {false, true}) {
          SCOPED_TRACE(name + (toCodeTarget ? " to a code target" : " to files"));
          const std::unique_ptr<TaskFile> task = TaskFile::read(taskPath(name));
          ComPtr<IUnknown> options;
          if (toCodeTarget) {
            StreamCodeTarget::create({}, discard, options);
          } else {
            HostOptions::create(TaskNames{u"Round", std::nullopt, std::nullopt},
                                asciiToUtf16(folder.file("out.c")), true, options);
          }
          std::ostringstream printed;
          ComPtr<IhbwErrorSink> sink;
          ErrorSink::create(
              printed, [](HRESULT) { return std::string(); }, sink);
          const ModuleRequest request(task->task());
          generator->GenerateCode(request.get(), options.get(), sink.get());
          EXPECT_EQ(countOf(options.get()), 1u);
          EXPECT_EQ(countOf(sink.get()), 1u);
        }
      }
    }
  }
  std::fclose(discard);
  for (size_t i = 0; i < generators.size(); ++i)
    EXPECT_EQ(countOf(generators[i]), countsBefore[i]);
}

}  // namespace
}  // namespace OrvekHost
