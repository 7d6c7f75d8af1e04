#include "plugin/code_generator.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <clocale>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "plugin/test_host.h"
#include "frontend/error_manager.h"
#include "platform/icon.h"
#include "platform/registry.h"

namespace {

namespace fs = std::filesystem;

using orvek_testing::TestCodeTarget;
using orvek_testing::TestRequest;

// Expected for failure statuses in the tables below other than E_ACCESSDENIED, and for thrown
// exceptions other than std::bad_alloc.
const std::string kGenericMessage =
    "Unexpected code generation error.  Please check your installation.";
// Expected for E_ACCESSDENIED alone; the neighbouring code 0x80070004 must still give the generic
// text.
const std::string kWriteMessage =
    "An error occurred while trying to write to the specified file(s).";

// ORVEK_SOURCE_DIR has to be an absolute path, because SetUp moves the process to another
// directory before a test opens a fixture.
std::string fixture(const std::string& name) {
  return std::string(ORVEK_SOURCE_DIR) + "/testdata/engine/" + name;
}

// Null gives an empty string. Each unit is cut to one char, so text outside ASCII would be
// altered: U+0141 would come out as "A" (0x41).
std::string narrow(const char16_t* text) {
  std::string result;
  for (; text != nullptr && *text != u'\0'; ++text) {
    result += static_cast<char>(*text);  // the messages are ASCII
  }
  return result;
}

// Binary mode keeps line ends as they are, so logs compare byte for byte. A missing file also
// reads as an empty string, so a test for absence needs fs::exists.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Restores an environment variable when it goes.
class EnvironmentVariable {
 public:
  // Only the pointer to the name is kept, so the name must outlive the object; the value is copied
  // by setenv.
  EnvironmentVariable(const char* name, const char* value) : name_(name) {
    // The old value is copied before setenv runs, which may overwrite the string that getenv
    // returned.
    if (const char* previous = getenv(name)) {
      previous_ = previous;
    }
    setenv(name, value, 1);
  }
  ~EnvironmentVariable() {
    if (previous_) {
      setenv(name_, previous_->c_str(), 1);
    } else {
      // A variable that was absent is removed again; setting it to an empty string would leave it
      // visible to getenv.
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> previous_;
};

// Keeps what ReportError receives, as it arrives.
class RecordingSink : public IhbwErrorSink {
 public:
  // A report taken down by value, since the pointers handed to ReportError need not outlive the
  // call. `buffer` serves only for comparing addresses: the module has freed it by the time a test
  // looks, and the text survives in `message`.
  struct Report {
    GUID source;
    HRESULT status;
    uint32_t size;
    uint32_t kind;
    BSTR buffer;
    std::string message;
    int freesBefore;  // message buffers freed before the report arrived
  };
  std::vector<Report> reports;
  // Read at the moment a report arrives; without a counter, freesBefore is recorded as -1.
  const int* freeCounter = nullptr;

  HRESULT QueryInterface(const GUID&, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The sinks here are fixture members or locals, so their lifetime does not depend on references
  // and the count is a constant.
  uint32_t AddRef() override { return 1; }
  uint32_t Release() override { return 1; }
  // The text is narrowed here, while the buffer is still allocated. Returning a failure shows that
  // the sink's own result does not replace the status of the generation: an E_ACCESSDENIED run
  // must still return E_ACCESSDENIED.
  HRESULT ReportError(const GUID* source, HRESULT status, ErrorReport* report) override {
    reports.push_back({*source, status, report->size, report->kind, report->message,
                       narrow(report->message), freeCounter ? *freeCounter : -1});
    return E_FAIL;  // ignored by the module
  }
};

// Every GenerateCode test runs with the user's default LC_CTYPE set to
// C.UTF-8 while the process stands at "C", in a working directory and a
// registry of its own, with a generator whose hooks count around the real
// run and the real message buffer.
class GenerateCodeTest : public testing::Test {
 protected:
  int runs = 0;
  int localeCopies = 0;
  int allocations = 0;
  int frees = 0;
  BSTR allocated = nullptr;
  BSTR freed = nullptr;
  uint32_t allocatedLength = 0;
  std::string ctypeDuringRun;
  std::string numericDuringRun;
  const CodeGenRequest* requestSeen = nullptr;
  IUnknown* optionsSeen = nullptr;

  void recordRun(const CodeGenRequest* request, IUnknown* options) {
    ++runs;
    ctypeDuringRun = std::setlocale(LC_CTYPE, nullptr);
    numericDuringRun = std::setlocale(LC_NUMERIC, nullptr);
    requestSeen = request;
    optionsSeen = options;
  }

  // The real hooks with the counting and recording above.
  GenerateCodeHooks countingHooks() {
    const GenerateCodeHooks& real = realGenerateCodeHooks();
    return {[this, &real](const CodeGenRequest* request, IUnknown* options) {
              recordRun(request, options);
              return real.runGeneration(request, options);
            },
            [this, &real](const char* name) {
              ++localeCopies;
              return real.copyLocaleName(name);
            },
            [this, &real](const char16_t* text, uint32_t length) {
              ++allocations;
              allocatedLength = length;
              allocated = real.allocateMessage(text, length);
              return allocated;
            },
            [this, &real](BSTR message) {
              ++frees;
              freed = message;
              real.freeMessage(message);
            }};
  }

  // Replaces the generator by one made with `hooks`.
  void makeGenerator(const GenerateCodeHooks& hooks) {
    if (generator != nullptr) {
      generator->Release();
    }
    generator = new CVxComObject<OrvekCodeGenerator>(hooks);
    generator->AddRef();
  }

  void SetUp() override {
    sink.freeCounter = &frees;
    makeGenerator(countingHooks());

    previousDirectory_ = fs::current_path();
    base_ =
        fs::temp_directory_path() / ("orvek_generate_" + std::to_string(getpid()) + "_" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(base_);
    fs::create_directories(workDirectory());
    fs::create_directories(base_ / "registry");
    fs::current_path(workDirectory());
    registryRoot_.emplace(kRegistryRootVariable, (base_ / "registry").c_str());
    userLocale_.emplace("LC_ALL", "C.UTF-8");
    previousCtype_ = std::setlocale(LC_CTYPE, nullptr);
    std::setlocale(LC_CTYPE, "C");
    std::setlocale(LC_NUMERIC, "C");
  }

  void TearDown() override {
    std::setlocale(LC_CTYPE, previousCtype_.c_str());
    userLocale_.reset();
    registryRoot_.reset();
    fs::current_path(previousDirectory_);
    fs::remove_all(base_);
    generator->Release();
  }

  fs::path workDirectory() const { return base_ / "work"; }
  fs::path debugKeyFolder() const { return base_ / "registry/Software/Veltrana/Orvek"; }
  // In the test registry a key is a folder and a value is a file inside it. The file stays empty
  // because only its existence counts.
  void switchDebugLogOn() const {
    fs::create_directories(debugKeyFolder());
    std::ofstream(debugKeyFolder() / "OstravineDebug");
  }

  // The checks that hold after every call that got past the sink test.
  void expectCleanEnd() const {
    // The message buffer is allocated at its full length of 1023 before the run, so these counts
    // hold for a success as well as for a failure. Both counters must stand at 0 before the call
    // under test.
    EXPECT_EQ(std::string(std::setlocale(LC_CTYPE, nullptr)), "C");
    EXPECT_EQ(allocations, 1);
    EXPECT_EQ(frees, 1);
    EXPECT_EQ(freed, allocated);
    EXPECT_EQ(allocatedLength, 1023u);
  }

  // One report with the fixed fields, `status` and `message`.
  void expectOneReport(HRESULT status, const std::string& message) const {
    // An ASSERT leaves only this helper, which is enough to avoid reading reports[0] from an empty
    // vector; the calling test goes on.
    ASSERT_EQ(sink.reports.size(), 1u);
    const RecordingSink::Report& report = sink.reports[0];
    EXPECT_EQ(report.source, kOrvekErrorSource);
    EXPECT_EQ(report.status, status);
    EXPECT_EQ(report.size, sizeof(ErrorReport));
    EXPECT_EQ(report.kind, 5u);
    EXPECT_EQ(report.message, message);
    EXPECT_EQ(report.buffer, allocated);
    // The buffer has to stay alive until the sink has read it, so no free may come before the
    // report.
    EXPECT_EQ(report.freesBefore, 0);
  }

  RecordingSink sink;
  IhbwCodeGenerator4* generator = nullptr;

 private:
  fs::path base_;
  fs::path previousDirectory_;
  std::string previousCtype_;
  // Held in optionals so that SetUp can start each override late and TearDown can end it at a
  // chosen point.
  std::optional<EnvironmentVariable> registryRoot_;
  std::optional<EnvironmentVariable> userLocale_;
};

// Without a sink there is nowhere to report to, so the call must fail before it copies the locale
// name, allocates the buffer, starts the run or takes a reference on the options.
TEST_F(GenerateCodeTest, NullSinkFailsBeforeAnythingHappens) {
  TestRequest request;
  TestCodeTarget target;
  // The interface takes a mutable request while build() returns a const one; the run hook receives
  // it as const again.
  EXPECT_EQ(generator->GenerateCode(const_cast<CodeGenRequest*>(request.build()), target.unknown(),
                                    nullptr),
            E_FAIL);
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(localeCopies, 0);
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(std::string(std::setlocale(LC_CTYPE, nullptr)), "C");
  EXPECT_EQ(target.references, 0);
}

TEST_F(GenerateCodeTest, DriverStatusesPassThroughAndFailuresSendOneMessage) {
  struct Case {
    HRESULT status;
    std::optional<std::string> message;
  };
  const Case cases[] = {
      {S_OK, std::nullopt},
      {S_FALSE, std::nullopt},
      {2, std::nullopt},
      {0x7FFFFFFF, std::nullopt},
      {E_ACCESSDENIED, kWriteMessage},
      {E_FAIL, kGenericMessage},
      {E_INVALIDARG, kGenericMessage},
      {E_OUTOFMEMORY, kGenericMessage},  // a returned status is no exception
      {static_cast<HRESULT>(0x80000000u), kGenericMessage},
      {static_cast<HRESULT>(0x80070004u), kGenericMessage},  // next to E_ACCESSDENIED
  };
  HRESULT driverStatus = S_OK;
  GenerateCodeHooks hooks = countingHooks();
  hooks.runGeneration = [this, &driverStatus](const CodeGenRequest* request, IUnknown* options) {
    recordRun(request, options);
    return driverStatus;
  };
  makeGenerator(hooks);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.status);
    driverStatus = c.status;
    allocations = frees = runs = 0;
    sink.reports.clear();
    TestRequest request;
    TestCodeTarget target;
    const CodeGenRequest* built = request.build();
    EXPECT_EQ(generator->GenerateCode(const_cast<CodeGenRequest*>(built), target.unknown(), &sink),
              c.status);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(requestSeen, built);
    EXPECT_EQ(optionsSeen, target.unknown());
    EXPECT_EQ(ctypeDuringRun, "C.UTF-8");
    EXPECT_EQ(numericDuringRun, "C");
    expectCleanEnd();
    if (c.message) {
      expectOneReport(c.status, *c.message);
    } else {
      EXPECT_TRUE(sink.reports.empty());
    }
  }
}

TEST_F(GenerateCodeTest, ExceptionsBecomeStatusesWithTheirMessage) {
  struct Case {
    const char* what;
    void (*raise)();
    HRESULT status;
    std::string message;
    std::string log;  // empty: nothing logged
  };
  const Case cases[] = {
      {"bad_alloc", [] { throw std::bad_alloc(); }, E_OUTOFMEMORY, "Out of memory.", ""},
      {"runtime_error", [] { throw std::runtime_error("disk on fire"); }, E_FAIL, kGenericMessage,
       "disk on fire"},
      {"CCodeGenException",
       [] { throw CCodeGenerator::CCodeGenException("t.c:\nline 1, column 2: oops\n"); }, E_FAIL,
       kGenericMessage, "t.c:\nline 1, column 2: oops\n"},
  };
  void (*raise)() = nullptr;
  GenerateCodeHooks hooks = countingHooks();
  hooks.runGeneration = [this, &raise](const CodeGenRequest* request, IUnknown* options) {
    recordRun(request, options);
    raise();
    return S_OK;
  };
  makeGenerator(hooks);
  switchDebugLogOn();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    raise = c.raise;
    allocations = frees = 0;
    sink.reports.clear();
    fs::remove(workDirectory() / "OstravineDebug.txt");
    TestRequest request;
    TestCodeTarget target;
    testing::internal::CaptureStderr();
    EXPECT_EQ(generator->GenerateCode(const_cast<CodeGenRequest*>(request.build()),
                                      target.unknown(), &sink),
              c.status);
    const std::string shown = testing::internal::GetCapturedStderr();
    expectCleanEnd();
    expectOneReport(c.status, c.message);
    if (c.log.empty()) {
      EXPECT_FALSE(fs::exists(workDirectory() / "OstravineDebug.txt"));
      EXPECT_EQ(shown, "");
    } else {
      EXPECT_EQ(readFile(workDirectory() / "OstravineDebug.txt"), c.log);
      const std::string lineEnd = c.log.back() == '\n' ? "" : "\n";
      EXPECT_EQ(shown, "Orvek Code Generator\n" + c.log + lineEnd);
    }
  }
}

TEST_F(GenerateCodeTest, ShortMemoryBeforeTheRunGivesOutOfMemoryWithoutAMessage) {
  TestRequest request;
  TestCodeTarget target;

  GenerateCodeHooks noLocaleCopy = countingHooks();
  noLocaleCopy.copyLocaleName = [this](const char*) -> char* {
    ++localeCopies;
    return nullptr;
  };
  makeGenerator(noLocaleCopy);
  EXPECT_EQ(generator->GenerateCode(const_cast<CodeGenRequest*>(request.build()), target.unknown(),
                                    &sink),
            E_OUTOFMEMORY);
  EXPECT_EQ(localeCopies, 1);
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(sink.reports.empty());
  EXPECT_EQ(std::string(std::setlocale(LC_CTYPE, nullptr)), "C");  // never switched

  GenerateCodeHooks noMessage = countingHooks();
  noMessage.allocateMessage = [this](const char16_t*, uint32_t) -> BSTR {
    ++allocations;
    return nullptr;
  };
  makeGenerator(noMessage);
  allocations = 0;
  EXPECT_EQ(generator->GenerateCode(const_cast<CodeGenRequest*>(request.build()), target.unknown(),
                                    &sink),
            E_OUTOFMEMORY);
  EXPECT_EQ(allocations, 1);
  EXPECT_EQ(frees, 0);
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(sink.reports.empty());
  EXPECT_EQ(std::string(std::setlocale(LC_CTYPE, nullptr)), "C");  // switched and restored
}

// Leaves the counting wrappers in place, which forward to the real run. The first call fails
// inside resolveOptions, which throws for null options; the second goes through to a code target.
TEST_F(GenerateCodeTest, RealRunsThroughTheDriver) {
  // Null options: the driver's E_FAIL and the generic message.
  TestRequest empty;
  EXPECT_EQ(generator->GenerateCode(const_cast<CodeGenRequest*>(empty.build()), nullptr, &sink),
            E_FAIL);
  expectCleanEnd();
  expectOneReport(E_FAIL, kGenericMessage);

  // A whole task: success, no message, both texts handed over.
  allocations = frees = 0;
  sink.reports.clear();
  TestRequest request;
  request.steps.push_back({fixture("acquire.c"), "Acquire", {}, {}});
  request.inputs.push_back({"rate", 0, "rate"});
  request.outputs.push_back({"n", 0, "count"});
  TestCodeTarget target;
  EXPECT_EQ(generator->GenerateCode(const_cast<CodeGenRequest*>(request.build()), target.unknown(),
                                    &sink),
            S_OK);
  expectCleanEnd();
  EXPECT_TRUE(sink.reports.empty());
  EXPECT_EQ(target.received, 2);
  // The reference taken when the run queried the code target must have been given back by the end.
  EXPECT_EQ(target.references, 0);
  EXPECT_EQ(ctypeDuringRun, "C.UTF-8");
}

TEST_F(GenerateCodeTest, EachGeneratorRunsThroughTheHooksItWasMadeWith) {
  GenerateCodeHooks refusing = countingHooks();
  refusing.runGeneration = [](const CodeGenRequest*, IUnknown*) { return E_INVALIDARG; };
  IhbwCodeGenerator4* const example = new CVxComObject<OrvekExampleCodeGenerator>(refusing);
  example->AddRef();
  TestRequest request;
  TestCodeTarget target;
  EXPECT_EQ(
      example->GenerateCode(const_cast<CodeGenRequest*>(request.build()), target.unknown(), &sink),
      E_INVALIDARG);
  EXPECT_EQ(runs, 0);
  // The fixture's generator still runs the real driver, which fails without options.
  EXPECT_EQ(generator->GenerateCode(const_cast<CodeGenRequest*>(request.build()), nullptr, &sink),
            E_FAIL);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(example->Release(), 0u);
}

// A missing template file ends the run with the front end's exception.
class DebugLogTest : public GenerateCodeTest {
 protected:
  // Returns the status and, through `shown`, the message box text. Capturing starts right before
  // the call, so output from the setup does not mix in.
  HRESULT runMissingTemplate(std::string& shown) {
    TestRequest request;
    request.steps.push_back({fixture("does_not_exist.c"), "Acquire", {}, {}});
    TestCodeTarget target;
    testing::internal::CaptureStderr();
    const HRESULT status = generator->GenerateCode(const_cast<CodeGenRequest*>(request.build()),
                                                   target.unknown(), &sink);
    shown = testing::internal::GetCapturedStderr();
    return status;
  }

  // The file name appears twice, once as the heading line and once in the message itself. The text
  // ends in a line end, so the message box adds none.
  const std::string exceptionText = fixture("does_not_exist.c") +
                                    ":\ncouldn't find input file: " + fixture("does_not_exist.c") +
                                    "\n";
};

TEST_F(DebugLogTest, ValuePresentWritesTheFileAndShowsTheText) {
  switchDebugLogOn();
  // This older line must be gone afterwards: a log opened for appending would keep it in front of
  // the new text.
  std::ofstream(workDirectory() / "OstravineDebug.txt") << "an older and much longer log text\n";
  std::string shown;
  EXPECT_EQ(runMissingTemplate(shown), E_FAIL);
  expectCleanEnd();
  expectOneReport(E_FAIL, kGenericMessage);
  EXPECT_EQ(readFile(workDirectory() / "OstravineDebug.txt"), exceptionText);
  EXPECT_EQ(shown, "Orvek Code Generator\n" + exceptionText);
}

// Covers both ways the switch can be off. The value "OstravineDebugOff" begins with the real name,
// so a lookup by prefix would wrongly turn the log on.
TEST_F(DebugLogTest, KeyOrValueAbsentLogsNothing) {
  std::string shown;
  EXPECT_EQ(runMissingTemplate(shown), E_FAIL);  // no key
  EXPECT_EQ(shown, "");

  fs::create_directories(debugKeyFolder());
  fs::create_directories(debugKeyFolder() / "Other");
  std::ofstream(debugKeyFolder() / "OstravineDebugOff");
  sink.reports.clear();
  allocations = frees = 0;
  EXPECT_EQ(runMissingTemplate(shown), E_FAIL);  // key without the value
  expectCleanEnd();
  expectOneReport(E_FAIL, kGenericMessage);
  EXPECT_EQ(shown, "");
  EXPECT_FALSE(fs::exists(workDirectory() / "OstravineDebug.txt"));
}

TEST_F(DebugLogTest, UnwritableLogFileStillShowsTheMessageBox) {
  switchDebugLogOn();
  // A directory blocks the open even for a privileged user, whom file permissions would not stop.
  fs::create_directories(workDirectory() / "OstravineDebug.txt");  // cannot be opened as a file
  std::string shown;
  EXPECT_EQ(runMissingTemplate(shown), E_FAIL);
  EXPECT_EQ(shown, "Orvek Code Generator\n" + exceptionText);
  EXPECT_TRUE(fs::is_directory(workDirectory() / "OstravineDebug.txt"));
}

// --- Descriptions, defaults and lifetime -------------------------------------

std::u16string take(BSTR text) {
  // Takes the length from the BSTR itself, so embedded nulls survive, and then frees the string;
  // the caller's pointer is dead after the call.
  std::u16string result(text, SysStringLen(text));
  SysFreeString(text);
  return result;
}

TEST(CodeGenerator, BothGeneratorsDescribeThemselves) {
  struct Case {
    IhbwCodeGenerator4* (*create)();
    std::u16string name;
    std::u16string description;
  };
  const Case cases[] = {
      {createOrvekCodeGenerator, u"Orvek Code",
       u"Generates Orvek source files which perform your work"},
      {createOrvekExampleCodeGenerator, u"Orvek Example Code", u"Generates Orvek example code"},
  };
  const IconImage* firstIcon = nullptr;
  for (const Case& c : cases) {
    IhbwCodeGenerator4* const generator = c.create();
    ASSERT_NE(generator, nullptr);
    // A result of 1 confirms that the generator was created with a count of 0.
    EXPECT_EQ(generator->AddRef(), 1u);

    GUID identifier{};
    EXPECT_EQ(generator->GetIdentifier(&identifier), S_OK);
    EXPECT_EQ(identifier, CLSID_OrvekCodeGenerator);  // the same for both

    BSTR text = nullptr;
    EXPECT_EQ(generator->GetName(&text), S_OK);
    EXPECT_EQ(take(text), c.name);
    EXPECT_EQ(generator->GetDescription(&text), S_OK);
    EXPECT_EQ(take(text), c.description);

    // Starts as a non-null pointer, so the null checked below proves that the call wrote to it.
    void* out = &identifier;
    EXPECT_EQ(generator->GetAuxiliary6(&out), S_OK);
    EXPECT_EQ(out, nullptr);

    void* icon = nullptr;
    EXPECT_EQ(generator->GetSmallIcon(&icon), S_OK);
    const IconImage* const image = static_cast<const IconImage*>(icon);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 16u);
    EXPECT_EQ(image->height, 16u);
    EXPECT_EQ(image->bitsPerPixel, 32u);
    if (firstIcon != nullptr) {
      // The first generator has been released by now, so the image must belong to the module and
      // not to the generator that returned it.
      EXPECT_EQ(image, firstIcon);  // one shared image
    }
    firstIcon = image;

    EXPECT_EQ(generator->Release(), 0u);
  }
}

// Runs the defaults on a bare generator first, then checks on both objects the operations that the
// Orvek generator inherits unchanged.
TEST(CodeGenerator, FrameworkDefaults) {
  // A generator that overrides nothing but the description it must give.
  class BareGenerator : public ChbwCodeGenerator {
   public:
    HRESULT GetDescription(BSTR* description) override {
      *description = nullptr;
      return S_OK;
    }
  };
  IhbwCodeGenerator4* const bare = new CVxComObject<BareGenerator>();
  IhbwCodeGenerator4* const orvek = createOrvekCodeGenerator();
  bare->AddRef();
  orvek->AddRef();

  GUID identifier;
  // Filled with ones so that an all-zero result shows the identifier was really written.
  std::memset(&identifier, 0xFF, sizeof identifier);
  EXPECT_EQ(bare->GetIdentifier(&identifier), S_OK);
  EXPECT_EQ(identifier, GUID{});
  BSTR name = SysAllocString(u"x");
  // GetName overwrites the pointer without freeing the old string, so the test keeps it aside and
  // frees it itself.
  BSTR const previous = name;
  EXPECT_EQ(bare->GetName(&name), S_OK);
  EXPECT_EQ(name, nullptr);
  SysFreeString(previous);
  void* icon = &identifier;
  EXPECT_EQ(bare->GetSmallIcon(&icon), S_OK);
  EXPECT_EQ(icon, nullptr);
  RecordingSink sink;
  // The default accepts a null request and null options because it does not look at them.
  EXPECT_EQ(bare->GenerateCode(nullptr, nullptr, &sink), S_OK);
  EXPECT_TRUE(sink.reports.empty());

  // The slots the Orvek generators keep.
  for (IhbwCodeGenerator4* generator : {bare, orvek}) {
    EXPECT_EQ(generator->Notify8(), S_OK);
    EXPECT_EQ(generator->Accept12(42), S_OK);
    std::memset(&identifier, 0xFF, sizeof identifier);
    EXPECT_EQ(generator->GetSecondIdentifier(&identifier), S_OK);
    EXPECT_EQ(identifier, GUID{});
    void* out = &identifier;
    EXPECT_EQ(generator->GetAuxiliary13(&out), S_OK);
    EXPECT_EQ(out, nullptr);

    TestCodeTarget passed;
    IUnknown* back = nullptr;
    EXPECT_EQ(generator->PassObject9(passed.unknown(), &back), S_OK);
    EXPECT_EQ(back, passed.unknown());
    // One reference was added for the caller, who has to release it; the next line does.
    EXPECT_EQ(passed.references, 1);
    back->Release();
    // Starts from a non-null pointer to show that a null input clears the output.
    back = passed.unknown();
    EXPECT_EQ(generator->PassObject9(nullptr, &back), S_OK);
    EXPECT_EQ(back, nullptr);
  }
  EXPECT_EQ(bare->Release(), 0u);
  EXPECT_EQ(orvek->Release(), 0u);
}

// The identifiers lead to one object at one address, so a host may hold any of them
// interchangeably.
TEST(CodeGenerator, QueryInterfaceAnswersTheFourIdentifiersWithOnePointer) {
  for (IhbwCodeGenerator4* (*create)() :
       {createOrvekCodeGenerator, createOrvekExampleCodeGenerator}) {
    IhbwCodeGenerator4* const generator = create();
    generator->AddRef();
    void* unknown = nullptr;
    ASSERT_EQ(generator->QueryInterface(IID_IUnknown, &unknown), S_OK);
    EXPECT_EQ(unknown, static_cast<void*>(generator));
    for (const GUID& iid : {IID_IhbwCodeGenerator4, IID_IhbwCodeGenerator3, IID_IhbwCodeGenerator2,
                            IID_IhbwCodeGenerator}) {
      void* out = nullptr;
      EXPECT_EQ(generator->QueryInterface(iid, &out), S_OK);
      EXPECT_EQ(out, unknown);
    }
    EXPECT_EQ(generator->AddRef(), 7u);  // 1 + IUnknown + four
    for (const GUID& other : {CLSID_OrvekCodeGenerator, IID_IhbwGlobalHelper}) {
      // A refused query must clear the pointer it was given, and must not add a reference either,
      // which the countdown below would reveal.
      void* out = generator;
      EXPECT_EQ(generator->QueryInterface(other, &out), E_NOINTERFACE);
      EXPECT_EQ(out, nullptr);
    }
    // Six releases take the count from 7 to 1 and the last one takes it to 0; a stray reference
    // from a refused query would leave it higher.
    for (int i = 0; i < 6; ++i)
      generator->Release();
    EXPECT_EQ(generator->Release(), 0u);
  }
}

TEST(CodeGenerator, ReleaseToZeroDestroysTheGenerator) {
  static int destroyed = 0;
  class CountedGenerator : public OrvekExampleCodeGenerator {
   public:
    CountedGenerator() : OrvekExampleCodeGenerator(realGenerateCodeHooks()) {}
    ~CountedGenerator() override { ++destroyed; }
  };
  IhbwCodeGenerator4* const generator = new CVxComObject<CountedGenerator>();
  // As registration does: one reference of its own, one for the host.
  generator->AddRef();
  void* handed = nullptr;
  ASSERT_EQ(generator->QueryInterface(IID_IhbwCodeGenerator4, &handed), S_OK);
  EXPECT_EQ(generator->Release(), 1u);
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(static_cast<IhbwCodeGenerator4*>(handed)->Release(), 0u);
  EXPECT_EQ(destroyed, 1);
}

}  // namespace
