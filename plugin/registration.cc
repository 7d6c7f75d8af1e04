#include "plugin/registration.h"

#include <cstdio>
#include <new>

#include "model/run_failure.h"
#include "plugin/code_generator.h"

namespace CCodeGenerator {
namespace {

// The file name and lines that the debug reports carry; hosts and their
// logs know the reports by them, so they stay fixed.
constexpr const char16_t* kSourceFile = u"plugin/registration.cc";
constexpr int32_t kMissingHelperLine = 278;
constexpr int32_t kRegistrationFailedLine = 473;
constexpr int32_t kUnexpectedFailureLine = 476;
// The expression the missing-helper assertion names, fixed with them.
constexpr const char16_t* kMissingHelperExpression = u"s_hbwGlobalHelper";

constexpr const char16_t* kVendorWebAddress = u"https://www.veltrana.example/";

// Drops one reference on every way out of a registration.
class ReleaseOnExit {
 public:
  explicit ReleaseOnExit(IUnknown* object) : object_(object) {}
  ~ReleaseOnExit() {
    // A successful query could still leave a null pointer, so null is accepted here.
    if (object_ != nullptr)
      object_->Release();
  }
  // A copy would release the same reference a second time.
  ReleaseOnExit(const ReleaseOnExit&) = delete;
  ReleaseOnExit& operator=(const ReleaseOnExit&) = delete;

 private:
  IUnknown* object_;
};

// The messages are ASCII, so widening byte by byte is exact.
std::u16string widenAscii(const char* text) {
  std::u16string wide;
  for (const char* p = text; *p != '\0'; ++p)
    wide += static_cast<char16_t>(*p);
  return wide;
}

// A debug message about a failed registration.  The framework formats a
// message only at trace level 0; otherwise the text is shown as it is.
void reportRegistrationFailure(int32_t line, const char* format, HRESULT status) {
  // A result of 1 means that reports are switched off, so the text is not even built.
  if (hbwCheckAssertLevel(1) == 1)
    return;
  int32_t traceLevel = 0;
  std::u16string message;
  if (hbwGetTraceLevel(&traceLevel) == 0) {
    char formatted[2048];
    // The status prints as hexadecimal, so E_FAIL appears as 80004005. A format without a
    // conversion ignores the extra argument, and text beyond 2047 characters is cut off.
    std::snprintf(formatted, sizeof formatted, format, static_cast<unsigned>(status));
    message = widenAscii(formatted);
  } else {
    message = widenAscii(format);
  }
  hbwDisplayDebugMsgW(1, kSourceFile, line, u"RegisterCodeGenerator", message.c_str());
}

}  // namespace

void registerWithHost(IUnknown* host) {
  IhbwGlobalHelper* helper = nullptr;
  if (host != nullptr) {
    void* found = nullptr;
    if (SUCCEEDED(host->QueryInterface(IID_IhbwGlobalHelper, &found)) && found != nullptr) {
      // Kept without a reference: the host outlives registration.
      helper = static_cast<IhbwGlobalHelper*>(found);
      helper->Release();
    }
  }
  registerPackage(helper);
}

void registerPackage(IhbwGlobalHelper* helper) {
  const PackageDescription package = {.packageId = kOrvekPackageId,
                                      .secondId = kOrvekPackageId,
                                      .folder = u"Orvek Plugins",
                                      .name = u"Orvek Code Generation Package",
                                      .webAddress = kVendorWebAddress,
                                      .vendor = u"Veltrana"};
  if (!BeginPackage(helper, package, {.first = {1, 0, 0}})) {
    return;
  }
  RegisterCodeGenerator(helper, CLSID_OrvekCodeGenerator, createOrvekCodeGenerator);
  RegisterCodeGenerator(helper, CLSID_OrvekExampleCodeGenerator, createOrvekExampleCodeGenerator);
}

bool BeginPackage(IhbwGlobalHelper* helper, const PackageDescription& package,
                  const PackageVersions& versions) {
  if (helper == nullptr) {
    if (hbwCheckAssertLevel(1) != 1) {
      hbwDisplayDebugAssertW(1, kMissingHelperExpression, kSourceFile, kMissingHelperLine,
                             u"BeginPackage", u"Where is my helper.");
    }
    return false;
  }
  // The helper's result tells the module nothing it acts on.
  helper->BeginPackage(&package.packageId, &package.secondId, package.folder.c_str(),
                       package.name.c_str(), package.webAddress.c_str(), package.vendor.c_str(),
                       versions.first, versions.second, versions.third);
  return true;
}

void RegisterCodeGenerator(IhbwGlobalHelper* helper, const GUID& classId,
                           CodeGeneratorFactory create) {
  try {
    IhbwCodeGenerator4* object = nullptr;
    try {
      object = create();
    } catch (const std::bad_alloc&) {
      throw RunFailure(E_OUTOFMEMORY);
    }
    if (object == nullptr)
      throw RunFailure(E_OUTOFMEMORY);
    object->AddRef();
    const ReleaseOnExit objectReference(object);

    void* found = nullptr;
    const HRESULT queried = object->QueryInterface(IID_IhbwCodeGenerator4, &found);
    if (FAILED(queried))
      throw RunFailure(queried);
    auto* generator = static_cast<IhbwCodeGenerator4*>(found);
    const ReleaseOnExit interfaceReference(generator);

    if (helper == nullptr)
      throw RunFailure(E_FAIL);
    const HRESULT registered = helper->RegisterCodeGenerator(&classId, generator);
    if (FAILED(registered))
      throw RunFailure(registered);
  } catch (const RunFailure& failure) {
    reportRegistrationFailure(kRegistrationFailedLine, "RegisterCodeGenerator failed: %X",
                              failure.status);
  } catch (...) {
    reportRegistrationFailure(kUnexpectedFailureLine, "Unexpected failure in RegisterCodeGenerator",
                              S_OK);
  }
}

}  // namespace CCodeGenerator
