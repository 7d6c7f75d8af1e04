#include "plugin/generation_options.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <functional>
#include <string>
#include <vector>

#include "model/run_failure.h"
#include "platform/bstr.h"

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace CCodeGenerator {
namespace {

// Bytes the process holds on the heap; a BSTR that is not freed shows here.
size_t heapBytesInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

// A code target that lives on the test's stack: the host holds one reference.
class FakeCodeTarget : public IOrvekCodeTarget {
 public:
  int32_t version = 700;
  const char* taskName = "Scan";
  const char* functionName = "RunScan";
  const char* preamble = "// preamble";
  int references = 1;
  std::vector<std::string> calls;

  HRESULT QueryInterface(const GUID& iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IOrvekCodeTarget) {
      *out = static_cast<IOrvekCodeTarget*>(this);
      ++references;
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  uint32_t AddRef() override { return static_cast<uint32_t>(++references); }
  uint32_t Release() override { return static_cast<uint32_t>(--references); }
  HRESULT GetVersion(int32_t* out) override {
    calls.push_back("GetVersion");
    *out = version;
    return S_OK;
  }
  HRESULT GetFunctionName(const char** out) override {
    calls.push_back("GetFunctionName");
    *out = functionName;
    return S_OK;
  }
  HRESULT GetTaskName(const char** out) override {
    calls.push_back("GetTaskName");
    *out = taskName;
    return S_OK;
  }
  HRESULT GetFilePreamble(const char** out) override {
    calls.push_back("GetFilePreamble");
    *out = preamble;
    return S_OK;
  }
  HRESULT ReceiveSource(const char*) override { return E_NOTIMPL; }
  HRESULT ReceiveHeader(const char*) override { return E_NOTIMPL; }
};

// A generic options object answering its identifiers with one table; null
// texts are handed out as null BSTRs.
class FakeOptions : public IhbwGenericGenerateCodeOptions5 {
 public:
  bool answersNames = true;
  bool answersOutputPath = true;
  bool answersStorePath = true;
  const char16_t* taskName = u"Scan";
  const char16_t* functionName = u"RunScan";
  const char16_t* preamble = u"";
  const char16_t* outputPath = u"out/scan.c";
  HRESULT taskNameStatus = S_OK;
  HRESULT functionNameStatus = S_OK;
  HRESULT preambleStatus = S_OK;
  HRESULT outputPathStatus = S_OK;
  HRESULT setOutputPathStatus = S_OK;
  int references = 1;
  std::vector<std::u16string> storedPaths;

  HRESULT QueryInterface(const GUID& iid, void** out) override {
    const bool answers = iid == IID_IUnknown ||
                         (answersNames && iid == IID_IhbwGenerateCodeOptionsNames) ||
                         (answersOutputPath && iid == IID_IhbwGenerateCodeOptionsOutputPath) ||
                         (answersStorePath && iid == IID_IhbwGenerateCodeOptionsStorePath);
    if (!answers) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    *out = static_cast<IhbwGenericGenerateCodeOptions5*>(this);
    ++references;
    return S_OK;
  }
  uint32_t AddRef() override { return static_cast<uint32_t>(++references); }
  uint32_t Release() override { return static_cast<uint32_t>(--references); }
  HRESULT GetOutputPath(BSTR* out) override { return handOut(outputPath, outputPathStatus, out); }
  HRESULT GetFunctionName(BSTR* out) override {
    return handOut(functionName, functionNameStatus, out);
  }
  HRESULT GetTaskName(BSTR* out) override { return handOut(taskName, taskNameStatus, out); }
  HRESULT GetFilePreamble(BSTR* out) override { return handOut(preamble, preambleStatus, out); }
  HRESULT SetOutputPath(const char16_t* path) override {
    storedPaths.push_back(path);
    return setOutputPathStatus;
  }

 private:
  static HRESULT handOut(const char16_t* text, HRESULT status, BSTR* out) {
    *out = FAILED(status) || text == nullptr ? nullptr : SysAllocString(text);
    return status;
  }
};

// Answers the save dialog as a user would and remembers how it was asked.
struct FakeDialog {
  bool confirms = true;
  std::u16string answer = u"/out/demo";
  int shown = 0;
  SaveDialogSettings settings;

  SaveFileChooser chooser() {
    return [this](const SaveDialogSettings& asked, std::u16string& path) {
      ++shown;
      settings = asked;
      if (confirms)
        path = answer;
      return confirms;
    };
  }
};

// The status and cause that resolveOptions raised, or S_OK.
RunFailure resolveStatus(IUnknown* options, GenerationOptions& out,
                              const SaveFileChooser& chooser) {
  try {
    resolveOptions(options, out, chooser);
  } catch (const RunFailure& failure) {
    return failure;
  }
  return RunFailure(S_OK);
}

TEST(GenerationOptionsTest, CodeTargetGivesTheNamesAndNoPaths) {
  FakeCodeTarget target;
  GenerationOptions options;
  FakeDialog dialog;
  resolveOptions(&target, options, dialog.chooser());
  EXPECT_EQ(options.codeTarget, &target);
  EXPECT_EQ(options.taskName, "Scan");
  EXPECT_EQ(options.functionName, "RunScan");
  EXPECT_EQ(options.filePreamble, "// preamble");
  EXPECT_EQ(options.sourcePath, "");
  EXPECT_EQ(options.headerPath, "");
  EXPECT_EQ(target.calls, (std::vector<std::string>{"GetVersion", "GetTaskName", "GetFunctionName",
                                                    "GetFilePreamble"}));
  EXPECT_EQ(dialog.shown, 0);
  // The one reference handed over is the caller's.
  EXPECT_EQ(target.references, 2);
  options.codeTarget->Release();
  EXPECT_EQ(target.references, 1);
}

TEST(GenerationOptionsTest, UnusableCodeTargetFailsButStaysTheCallersToRelease) {
  const struct {
    int32_t version;
    bool taskName, functionName, preamble;
    const char* cause;
    size_t calls;
  } cases[] = {
      {699, true, true, true, "the code target reports version 699; at least 700 is needed", 1},
      {700, false, true, true, "the code target gives no task name", 2},
      {700, true, false, true, "the code target gives no function name", 3},
      {700, true, true, false, "the code target gives no file preamble", 4},
  };
  for (const auto& c : cases) {
    FakeCodeTarget target;
    target.version = c.version;
    if (!c.taskName)
      target.taskName = nullptr;
    if (!c.functionName)
      target.functionName = nullptr;
    if (!c.preamble)
      target.preamble = nullptr;
    GenerationOptions options;
    const RunFailure result = resolveStatus(&target, options, FakeDialog().chooser());
    EXPECT_EQ(result.status, E_FAIL) << c.cause;
    EXPECT_EQ(result.cause, c.cause);
    EXPECT_EQ(target.calls.size(), c.calls) << c.cause;
    ASSERT_EQ(options.codeTarget, &target) << c.cause;
    options.codeTarget->Release();
    EXPECT_EQ(target.references, 1) << c.cause;
  }
}

TEST(GenerationOptionsTest, NullNamesTakeDefaultsAndEmptyNamesStayEmpty) {
  const struct {
    const char16_t* taskName;
    const char16_t* functionName;
    const char16_t* preamble;
    const char* expectedTask;
    const char* expectedFunction;
    const char* expectedPreamble;
  } cases[] = {
      {nullptr, nullptr, nullptr, "MyTask", "MyFunction", ""},
      {u"", u"", u"", "", "", ""},
      {u"3D scan", u"Run", u"// made here", "3D scan", "Run", "// made here"},
  };
  for (const auto& c : cases) {
    FakeOptions host;
    host.taskName = c.taskName;
    host.functionName = c.functionName;
    host.preamble = c.preamble;
    GenerationOptions options;
    resolveOptions(&host, options, FakeDialog().chooser());
    EXPECT_EQ(options.codeTarget, nullptr);
    EXPECT_EQ(options.taskName, c.expectedTask);
    EXPECT_EQ(options.functionName, c.expectedFunction);
    EXPECT_EQ(options.filePreamble, c.expectedPreamble);
    EXPECT_EQ(host.references, 1);
  }
}

TEST(GenerationOptionsTest, SourcePathEndsInLowerCaseDotC) {
  const struct {
    const char16_t* path;
    const char* source;
    const char* header;
  } cases[] = {
      {u"out/demo.c", "out/demo.c", "out/demo.h"},
      {u"X.C", "X.C.c", "X.C.h"},
      {u"c", "c.c", "c.h"},
      {u".c", ".c", ".h"},
      {u"demo.cc", "demo.cc.c", "demo.cc.h"},
      {u"C:\\out\\demo", "C:\\out\\demo.c", "C:\\out\\demo.h"},
  };
  for (const auto& c : cases) {
    FakeOptions host;
    host.outputPath = c.path;
    FakeDialog dialog;
    GenerationOptions options;
    resolveOptions(&host, options, dialog.chooser());
    EXPECT_EQ(options.sourcePath, c.source);
    EXPECT_EQ(options.headerPath, c.header);
    // A path of the options is not stored back, and no dialog is shown.
    EXPECT_EQ(dialog.shown, 0);
    EXPECT_TRUE(host.storedPaths.empty());
    EXPECT_EQ(host.references, 1);
  }
}

TEST(GenerationOptionsTest, EmptyPathAsksAndStoresTheChosenPath) {
  FakeOptions host;
  host.outputPath = u"";
  FakeDialog dialog;
  GenerationOptions options;
  resolveOptions(&host, options, dialog.chooser());
  EXPECT_EQ(dialog.shown, 1);
  EXPECT_EQ(dialog.settings.title, u"Save File As");
  EXPECT_EQ(dialog.settings.initialFileName, u"GeneratedCode.c");
  EXPECT_EQ(dialog.settings.defaultExtension, u"c");
  EXPECT_EQ(dialog.settings.filter, u"C Source Files (*.c)|*.c|All Files|*.*||");
  // The dialog asks about replacing the files that are written, not the name as typed.
  ASSERT_TRUE(dialog.settings.filesWritten);
  EXPECT_EQ(dialog.settings.filesWritten("/out/X.C"),
            (std::vector<std::string>{"/out/X.C.c", "/out/X.C.h"}));
  EXPECT_EQ(options.sourcePath, "/out/demo.c");
  EXPECT_EQ(options.headerPath, "/out/demo.h");
  // Stored as chosen, without the ".c" added for the source file.
  EXPECT_EQ(host.storedPaths, (std::vector<std::u16string>{u"/out/demo"}));
  EXPECT_EQ(host.references, 1);

  // Neither a missing store interface nor a failing store stops the run.
  FakeOptions withoutStore;
  withoutStore.outputPath = u"";
  withoutStore.answersStorePath = false;
  GenerationOptions second;
  resolveOptions(&withoutStore, second, dialog.chooser());
  EXPECT_EQ(second.sourcePath, "/out/demo.c");
  EXPECT_TRUE(withoutStore.storedPaths.empty());
  EXPECT_EQ(withoutStore.references, 1);

  FakeOptions failingStore;
  failingStore.outputPath = u"";
  failingStore.setOutputPathStatus = E_FAIL;
  dialog.answer = u"/out/kept.c";
  GenerationOptions third;
  resolveOptions(&failingStore, third, dialog.chooser());
  EXPECT_EQ(third.sourcePath, "/out/kept.c");
  EXPECT_EQ(third.headerPath, "/out/kept.h");
  EXPECT_EQ(failingStore.storedPaths, (std::vector<std::u16string>{u"/out/kept.c"}));
  EXPECT_EQ(failingStore.references, 1);
}

TEST(GenerationOptionsTest, CancelledDialogEndsWithSFalse) {
  FakeOptions host;
  host.outputPath = u"";
  FakeDialog dialog;
  dialog.confirms = false;
  GenerationOptions options;
  const RunFailure result = resolveStatus(&host, options, dialog.chooser());
  EXPECT_EQ(result.status, S_FALSE);
  EXPECT_EQ(result.cause, "the save dialog was cancelled");
  EXPECT_EQ(dialog.shown, 1);
  EXPECT_EQ(options.sourcePath, "");
  EXPECT_TRUE(host.storedPaths.empty());
  EXPECT_EQ(host.references, 1);
}

TEST(GenerationOptionsTest, UnusableOptionsFail) {
  const struct {
    std::function<void(FakeOptions&)> spoil;
    const char* cause;
  } cases[] = {
      {[](FakeOptions& o) { o.answersNames = false; },
       "the options object offers no interface for the task and function names"},
      {[](FakeOptions& o) { o.answersOutputPath = false; },
       "the options object offers no interface for the output path"},
      {[](FakeOptions& o) { o.taskNameStatus = E_NOTIMPL; },
       "the options object fails to give the task name (status 0x80004001)"},
      {[](FakeOptions& o) { o.functionNameStatus = E_FAIL; },
       "the options object fails to give the function name (status 0x80004005)"},
      {[](FakeOptions& o) { o.preambleStatus = E_FAIL; },
       "the options object fails to give the file preamble (status 0x80004005)"},
      {[](FakeOptions& o) { o.outputPathStatus = E_OUTOFMEMORY; },
       "the options object fails to give the output path (status 0x8007000E)"},
      {[](FakeOptions& o) { o.outputPath = nullptr; }, "the options object gives no output path"},
  };
  for (const auto& c : cases) {
    FakeOptions host;
    c.spoil(host);
    FakeDialog dialog;
    GenerationOptions options;
    const RunFailure result = resolveStatus(&host, options, dialog.chooser());
    EXPECT_EQ(result.status, E_FAIL) << c.cause;
    EXPECT_EQ(result.cause, c.cause);
    EXPECT_EQ(dialog.shown, 0) << c.cause;
    EXPECT_EQ(host.references, 1) << c.cause;
  }

  GenerationOptions options;
  EXPECT_EQ(resolveStatus(nullptr, options, FakeDialog().chooser()).status, E_FAIL);
}

TEST(GenerationOptionsTest, NoStringOrReferenceOutlivesTheCall) {
  // Every way through and out of the options, repeated so that one lost BSTR
  // per call would show in the heap.
  const std::vector<std::function<void(FakeOptions&, FakeDialog&)>> scenarios = {
      [](FakeOptions&, FakeDialog&) {},
      [](FakeOptions& o, FakeDialog&) {
        o.taskName = u"a task name too long for any small-string buffer";
        o.preamble = u"// a preamble too long for any small-string buffer";
      },
      [](FakeOptions& o, FakeDialog&) { o.outputPath = u""; },
      [](FakeOptions& o, FakeDialog& d) {
        o.outputPath = u"";
        d.confirms = false;
      },
      [](FakeOptions& o, FakeDialog&) { o.answersOutputPath = false; },
      [](FakeOptions& o, FakeDialog&) { o.preambleStatus = E_FAIL; },
      [](FakeOptions& o, FakeDialog&) { o.outputPathStatus = E_FAIL; },
      [](FakeOptions& o, FakeDialog&) { o.outputPath = nullptr; },
  };
  for (size_t scenario = 0; scenario < scenarios.size(); ++scenario) {
    int references = 0;
    const auto runOnce = [&] {
      FakeOptions host;
      FakeDialog dialog;
      scenarios[scenario](host, dialog);
      GenerationOptions options;
      resolveStatus(&host, options, dialog.chooser());
      references = host.references;
    };
    runOnce();  // anything allocated once and kept is not a leak
    // A string lost per call grows the heap by at least 16 bytes a call; the
    // few bytes that the allocator's own bookkeeping may move by, depending
    // on what the process allocated before, are far less over all calls.
    constexpr long kCalls = 50;
    const auto before = static_cast<long>(heapBytesInUse());
    for (long i = 0; i < kCalls; ++i)
      runOnce();
    const auto after = static_cast<long>(heapBytesInUse());
    EXPECT_LT(after - before, kCalls * 16) << "scenario " << scenario;
    EXPECT_EQ(references, 1) << "scenario " << scenario;
  }
}

}  // namespace
}  // namespace CCodeGenerator
