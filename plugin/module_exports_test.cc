// Loads the built module the way a host does and uses it only through its
// exports.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "plugin/test_host.h"
#include "plugin/hbw_interfaces.h"
#include "plugin/test_global_helper.h"
#include "testsupport/golden.h"
#include "testsupport/golden.h"

namespace {

using orvek_testing::TestCodeTarget;
using orvek_testing::TestGlobalHelper;
using orvek_testing::TestRequest;

const std::vector<std::string> kExports = {
    "Test_ParseFile",      "Test_ParseFileAndDisplayResults", "VxGetModuleInfo",
    "VxSetGvClassCreator", "hbwGetFrameworkBuildVersion",     "hbwRegister"};

// The module, opened as a host opens it, for the length of one test.
class LoadedModule {
 public:
  LoadedModule() : handle_(dlopen(ORVEK_MODULE_PATH, RTLD_NOW | RTLD_LOCAL)) {}
  ~LoadedModule() {
    if (handle_ != nullptr)
      dlclose(handle_);
  }
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;

  bool loaded() const { return handle_ != nullptr; }

  template <typename Function>
  Function* entry(const char* name) const {
    return reinterpret_cast<Function*>(dlsym(handle_, name));
  }

 private:
  void* handle_;
};

// Keeps the messages it is sent.
class TestErrorSink : public IhbwErrorSink {
 public:
  std::vector<std::u16string> messages;

  HRESULT QueryInterface(const GUID&, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  uint32_t AddRef() override { return 1; }
  uint32_t Release() override { return 1; }
  HRESULT ReportError(const GUID*, HRESULT, ErrorReport* report) override {
    messages.emplace_back(report->message);
    return S_OK;
  }
};

// The names of the functions that the module itself defines and exports.
std::vector<std::string> exportedFunctions(const std::string& path) {
  std::vector<std::string> names;
  FILE* listing = popen(("nm -D --defined-only '" + path + "'").c_str(), "r");
  if (listing == nullptr)
    return names;
  char line[1024];
  while (std::fgets(line, sizeof line, listing) != nullptr) {
    std::istringstream fields(line);
    std::string address;
    std::string type;
    std::string name;
    if (!(fields >> address >> type >> name))
      continue;
    // Text, weak and indirect functions; data symbols are not entry points.
    if (type == "T" || type == "W" || type == "i")
      names.push_back(name);
  }
  EXPECT_EQ(pclose(listing), 0);
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ModuleExports, ExportsExactlyTheSixEntryPoints) {
  const LoadedModule module;
  ASSERT_TRUE(module.loaded()) << dlerror();
  for (const std::string& name : kExports) {
    EXPECT_NE(module.entry<void()>(name.c_str()), nullptr) << name;
  }
  EXPECT_EQ(exportedFunctions(ORVEK_MODULE_PATH), kExports);
}

TEST(ModuleExports, AnswersTheHostsQuestions) {
  const LoadedModule module;
  ASSERT_TRUE(module.loaded()) << dlerror();

  uint32_t version[3] = {9, 9, 9};
  module.entry<void(uint32_t*, uint32_t*, uint32_t*)>("hbwGetFrameworkBuildVersion")(
      &version[0], &version[1], &version[2]);
  EXPECT_EQ(version[0], 2u);
  EXPECT_EQ(version[1], 3u);
  EXPECT_EQ(version[2], 0u);

  auto* getModuleInfo = module.entry<HRESULT(uint32_t, int32_t*)>("VxGetModuleInfo");
  int32_t value = -7;
  EXPECT_EQ(getModuleInfo(1, &value), S_OK);
  EXPECT_EQ(value, 0);
  for (const uint32_t kind : {0u, 2u, 0xFFFFFFFFu}) {
    value = -7;
    EXPECT_EQ(getModuleInfo(kind, &value), E_FAIL) << kind;
    EXPECT_EQ(value, -7) << kind;
  }

  auto* setClassCreator = module.entry<HRESULT(void*)>("VxSetGvClassCreator");
  EXPECT_EQ(setClassCreator(nullptr), S_OK);
  EXPECT_EQ(setClassCreator(&value), S_OK);
}

TEST(ModuleExports, RegisteredGeneratorGeneratesAcrossTheBoundary) {
  const LoadedModule module;
  ASSERT_TRUE(module.loaded()) << dlerror();
  TestGlobalHelper helper;
  module.entry<void(IUnknown*)>("hbwRegister")(helper.unknown());
  ASSERT_EQ(helper.packages.size(), 1u);
  ASSERT_EQ(helper.generators.size(), 2u);
  IhbwCodeGenerator* generator = helper.generator(CLSID_OrvekCodeGenerator);
  ASSERT_NE(generator, nullptr);

  BSTR name = nullptr;
  ASSERT_EQ(generator->GetName(&name), S_OK);
  EXPECT_EQ(std::u16string(name), u"Orvek Code");
  SysFreeString(name);

  TestRequest request;
  request.steps.push_back(
      {std::string(ORVEK_SOURCE_DIR) + "/testdata/engine/acquire.c", "Acquire", {}, {}});
  request.inputs.push_back({"rate", 0, "rate"});
  request.outputs.push_back({"n", 0, "count"});
  TestCodeTarget target;
  TestErrorSink sink;
  EXPECT_EQ(generator->GenerateCode(const_cast<CodeGenRequest*>(request.build()), target.unknown(),
                                    &sink),
            S_OK)
      << target.cause;
  EXPECT_TRUE(sink.messages.empty());
  EXPECT_EQ(target.received, 2);
  EXPECT_EQ(target.references, 0);
  orvek_testing::expectMatchesGolden(target.source, "testdata/engine/acquire.expected.c");
  orvek_testing::expectMatchesGolden(target.header, "testdata/engine/acquire.expected.h");

  // The generators go before the module does.
  helper.releaseGenerators();
}

TEST(ModuleExports, ParseEntryPointsPrintThroughTheModule) {
  const LoadedModule module;
  ASSERT_TRUE(module.loaded()) << dlerror();
  const std::string valid = std::string(ORVEK_SOURCE_DIR) + "/testdata/engine/acquire.c";
  const std::string missing = "no/such/file.c";
  const std::string empty = std::string(ORVEK_SOURCE_DIR) + "/testdata/frontend/empty.c";
  ::testing::internal::CaptureStdout();
  module.entry<void(const char*)>("Test_ParseFile")(valid.c_str());
  module.entry<void(const char*)>("Test_ParseFileAndDisplayResults")(empty.c_str());
  module.entry<void(const char*)>("Test_ParseFileAndDisplayResults")(missing.c_str());
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "No parse errors\n" +
                orvek_testing::readBytes(std::string(ORVEK_SOURCE_DIR) +
                                         "/testdata/frontend/empty.dump") +
                "no/such/file.c:\ncouldn't find input file: no/such/file.c\n");
}

}  // namespace
