#include "plugin/registration.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

#include "hbwtask/hbw_task.h"
#include "plugin/code_generator.h"
#include "plugin/test_global_helper.h"

namespace CCodeGenerator {
namespace {

using orvek_testing::TestGlobalHelper;

// Sets the debug-report levels of the framework library for one test and
// puts the previous ones back.
class Registration : public ::testing::Test {
 protected:
  void setLevels(int32_t assertLevel, int32_t traceLevel) {
    const int32_t previousAssert = hbwSetAssertLevel(assertLevel);
    const int32_t previousTrace = hbwSetTraceLevel(traceLevel);
    // Only the first call in a test sees the levels from before it. Tests that loop over cases
    // call this again, and saving then would record the previous case's levels as the ones to
    // restore.
    if (!levelsSaved_) {
      savedAssertLevel_ = previousAssert;
      savedTraceLevel_ = previousTrace;
      levelsSaved_ = true;
    }
  }
  // GoogleTest also runs this after a failed ASSERT, so changed levels do not leak into the next
  // test.
  void TearDown() override {
    if (levelsSaved_) {
      hbwSetAssertLevel(savedAssertLevel_);
      hbwSetTraceLevel(savedTraceLevel_);
    }
  }

 private:
  bool levelsSaved_ = false;
  int32_t savedAssertLevel_ = 0;
  int32_t savedTraceLevel_ = 0;
};

// Copies the text before freeing the BSTR, which the caller of GetName owns. SysFreeString accepts
// null, so the "(null)" case needs no branch of its own.
std::u16string nameOf(IhbwCodeGenerator* generator) {
  BSTR name = nullptr;
  EXPECT_EQ(generator->GetName(&name), S_OK);
  std::u16string text = name != nullptr ? std::u16string(name) : u"(null)";
  SysFreeString(name);
  return text;
}

// A generator whose destruction a test can see.
int g_spiesDestroyed = 0;

class DestructionSpy : public OrvekCodeGenerator {
 public:
  DestructionSpy() : OrvekCodeGenerator(realGenerateCodeHooks()) {}
  ~DestructionSpy() override { ++g_spiesDestroyed; }
};

// A generator that does not answer the interface registration asks for.
class OldGenerator : public DestructionSpy {
 public:
  // Leaves out IID_IhbwCodeGenerator4, so the query in RegisterCodeGenerator fails with
  // E_NOINTERFACE, reported as 80004002.
  static constexpr GUID kInterfaceIds[] = {IID_IhbwCodeGenerator};
};

IhbwCodeGenerator4* createSpy() {
  return new CVxComObject<DestructionSpy>();
}
IhbwCodeGenerator4* createOldGenerator() {
  return new CVxComObject<OldGenerator>();
}

TEST_F(Registration, AnnouncesThePackageAndHandsOverBothGenerators) {
  setLevels(1, 0);
  TestGlobalHelper helper;
  ::testing::internal::CaptureStderr();
  registerWithHost(helper.unknown());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

  ASSERT_EQ(helper.packages.size(), 1u);
  const TestGlobalHelper::Package& package = helper.packages[0];
  EXPECT_TRUE(package.packageId == kOrvekPackageId);
  EXPECT_TRUE(package.secondId == kOrvekPackageId);
  EXPECT_EQ(package.folder, u"Orvek Plugins");
  EXPECT_EQ(package.name, u"Orvek Code Generation Package");
  EXPECT_EQ(package.webAddress, u"https://www.veltrana.example/");
  EXPECT_EQ(package.vendor, u"Veltrana");
  for (const VersionTriple& triple : package.triples) {
    EXPECT_EQ(triple.major, 1u);
    EXPECT_EQ(triple.minor, 0u);
    EXPECT_EQ(triple.build, 0u);
  }

  ASSERT_EQ(helper.generators.size(), 2u);
  EXPECT_TRUE(helper.generators[0].first == CLSID_OrvekCodeGenerator);
  EXPECT_TRUE(helper.generators[1].first == CLSID_OrvekExampleCodeGenerator);
  EXPECT_EQ(nameOf(helper.generators[0].second), u"Orvek Code");
  EXPECT_EQ(nameOf(helper.generators[1].second), u"Orvek Example Code");
  for (const auto& [classId, generator] : helper.generators) {
    void* unknown = nullptr;
    void* latest = nullptr;
    ASSERT_EQ(generator->QueryInterface(IID_IUnknown, &unknown), S_OK);
    ASSERT_EQ(generator->QueryInterface(IID_IhbwCodeGenerator4, &latest), S_OK);
    EXPECT_EQ(unknown, static_cast<void*>(generator));
    EXPECT_EQ(latest, static_cast<void*>(generator));
    static_cast<IUnknown*>(unknown)->Release();
    // Only the helper's own reference is left.
    EXPECT_EQ(static_cast<IUnknown*>(latest)->Release(), 1u);
  }
  // The helper was queried once and released at once.
  EXPECT_EQ(helper.references, 0);
}

TEST_F(Registration, BeginPackageHandsTheDescriptionAndVersionsOverInOrder) {
  setLevels(1, 0);
  constexpr GUID kSecond = {0x1, 0x2, 0x3, {0x4, 0x5, 0x6, 0x7, 0x8, 0x9, 0xA, 0xB}};
  const PackageDescription description = {.packageId = kOrvekPackageId,
                                          .secondId = kSecond,
                                          .folder = u"Folder",
                                          .name = u"Name",
                                          .webAddress = u"https://web.example/",
                                          .vendor = u"Vendor"};
  TestGlobalHelper helper;
  ASSERT_TRUE(BeginPackage(&helper, description, {{2, 3, 4}, {5, 6, 7}, {8, 9, 10}}));
  ASSERT_TRUE(BeginPackage(&helper, description, {.first = {2, 0, 1}}));

  ASSERT_EQ(helper.packages.size(), 2u);
  const TestGlobalHelper::Package& package = helper.packages[0];
  EXPECT_TRUE(package.packageId == kOrvekPackageId);
  EXPECT_TRUE(package.secondId == kSecond);
  EXPECT_EQ(package.folder, u"Folder");
  EXPECT_EQ(package.name, u"Name");
  EXPECT_EQ(package.webAddress, u"https://web.example/");
  EXPECT_EQ(package.vendor, u"Vendor");
  const auto triple = [](const VersionTriple& version) {
    return std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
           std::to_string(version.build);
  };
  EXPECT_EQ(triple(package.triples[0]), "2.3.4");
  EXPECT_EQ(triple(package.triples[1]), "5.6.7");
  EXPECT_EQ(triple(package.triples[2]), "8.9.10");
  // Unless given, the second and third versions are 1.0.0.
  EXPECT_EQ(triple(helper.packages[1].triples[0]), "2.0.1");
  EXPECT_EQ(triple(helper.packages[1].triples[1]), "1.0.0");
  EXPECT_EQ(triple(helper.packages[1].triples[2]), "1.0.0");
  EXPECT_TRUE(helper.offeredClassIds.empty());
}

TEST_F(Registration, HostWithoutHelperRegistersNothing) {
  // The 278 is kMissingHelperLine and the quoted expression is the text BeginPackage passes, so a
  // change there has to be made here too.
  const std::string assertion =
      "hbwTask: assertion \"s_hbwGlobalHelper\" failed at plugin/registration.cc:278 in "
      "BeginPackage: Where is my helper.\n";
  struct Case {
    bool nullHost;
    int32_t assertLevel;
    std::string report;
  };
  // A null host and a host that refuses the query must look the same from outside. The third case
  // shows that level 0 silences the report.
  const Case cases[] = {{false, 1, assertion}, {true, 1, assertion}, {false, 0, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.nullHost ? "null host" : "host without helper") + ", level " +
                 std::to_string(c.assertLevel));
    setLevels(c.assertLevel, 0);
    TestGlobalHelper host;
    host.answersHelper = false;
    ::testing::internal::CaptureStderr();
    registerWithHost(c.nullHost ? nullptr : host.unknown());
    // The whole output is compared, so a second report, such as one from a generator registration
    // that should not have been tried, would fail here too.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.report);
    EXPECT_TRUE(host.packages.empty());
    EXPECT_TRUE(host.offeredClassIds.empty());
    EXPECT_EQ(host.references, 0);
  }
}

TEST_F(Registration, RefusedFirstGeneratorStillRegistersTheSecond) {
  struct Case {
    int32_t assertLevel;
    int32_t traceLevel;
    std::string report;
  };
  // 80004005 is E_FAIL, the helper's default refusal.
  const Case cases[] = {
      {1, 0,
       "hbwTask: plugin/registration.cc:473 in RegisterCodeGenerator: "
       "RegisterCodeGenerator failed: 80004005\n"},
      // Above trace level 0 the message is shown unformatted.
      {1, 2,
       "hbwTask: plugin/registration.cc:473 in RegisterCodeGenerator: "
       "RegisterCodeGenerator failed: %X\n"},
      {0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("assertion level " + std::to_string(c.assertLevel) + ", trace level " +
                 std::to_string(c.traceLevel));
    setLevels(c.assertLevel, c.traceLevel);
    TestGlobalHelper helper;
    // Refuses the registration with index 0, which is the first one.
    helper.refusedRegistration = 0;
    ::testing::internal::CaptureStderr();
    registerWithHost(helper.unknown());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.report);
    EXPECT_EQ(helper.packages.size(), 1u);
    // The helper notes a class id before it decides, so a refused generator counts as offered but
    // not as accepted: 2 offered, 1 accepted.
    ASSERT_EQ(helper.offeredClassIds.size(), 2u);
    EXPECT_TRUE(helper.offeredClassIds[0] == CLSID_OrvekCodeGenerator);
    ASSERT_EQ(helper.generators.size(), 1u);
    EXPECT_TRUE(helper.generators[0].first == CLSID_OrvekExampleCodeGenerator);
    EXPECT_EQ(nameOf(helper.generators[0].second), u"Orvek Example Code");
  }
}

TEST_F(Registration, GeneratorLivesOnlyByTheHelpersReference) {
  TestGlobalHelper keeping;
  TestGlobalHelper forgetting;
  forgetting.keepsReferences = false;
  g_spiesDestroyed = 0;

  RegisterCodeGenerator(&keeping, CLSID_OrvekCodeGenerator, createSpy);
  RegisterCodeGenerator(&forgetting, CLSID_OrvekCodeGenerator, createSpy);

  // The one that nobody kept went as registration returned.
  ASSERT_EQ(forgetting.generators.size(), 1u);
  EXPECT_EQ(g_spiesDestroyed, 1);
  ASSERT_EQ(keeping.generators.size(), 1u);
  keeping.releaseGenerators();
  EXPECT_EQ(g_spiesDestroyed, 2);
}

TEST_F(Registration, FailuresAreReportedAndFreeTheGenerator) {
  struct Case {
    const char* what;
    CodeGeneratorFactory create;
    HRESULT refusal;  // S_OK: the helper accepts
    std::string report;
    int destroyed;
  };
  const std::string failed =
      "hbwTask: plugin/registration.cc:473 in RegisterCodeGenerator: RegisterCodeGenerator "
      "failed: ";
  const Case cases[] = {
      {"helper refuses", createSpy, E_ACCESSDENIED, failed + "80070005\n", 1},
      {"no IhbwCodeGenerator4", createOldGenerator, S_OK, failed + "80004002\n", 1},
      {"creation gives null", []() -> IhbwCodeGenerator4* { return nullptr; }, S_OK,
       failed + "8007000E\n", 0},
      {"creation runs out of memory", []() -> IhbwCodeGenerator4* { throw std::bad_alloc(); }, S_OK,
       failed + "8007000E\n", 0},
      {"creation throws something else",
       []() -> IhbwCodeGenerator4* { throw std::runtime_error("boom"); }, S_OK,
       "hbwTask: plugin/registration.cc:476 in RegisterCodeGenerator: Unexpected failure in "
       "RegisterCodeGenerator\n",
       0},
  };
  setLevels(1, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestGlobalHelper helper;
    if (c.refusal != S_OK) {
      helper.refusedRegistration = 0;
      helper.refusal = c.refusal;
    }
    g_spiesDestroyed = 0;
    ::testing::internal::CaptureStderr();
    RegisterCodeGenerator(&helper, CLSID_OrvekCodeGenerator, c.create);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.report);
    EXPECT_TRUE(helper.generators.empty());
    EXPECT_EQ(g_spiesDestroyed, c.destroyed);
  }

  // Without a helper the generator is made, and freed again.
  g_spiesDestroyed = 0;
  ::testing::internal::CaptureStderr();
  RegisterCodeGenerator(nullptr, CLSID_OrvekCodeGenerator, createSpy);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), failed + "80004005\n");
  EXPECT_EQ(g_spiesDestroyed, 1);
}

}  // namespace
}  // namespace CCodeGenerator
