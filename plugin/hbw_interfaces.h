// The host framework's interfaces as the module meets them: the code
// generator it implements, the error sink and the registration helper it
// calls, and the debug-report functions of the framework's run-time library.
// Each interface is one table of operations; unused slots keep their places
// and answer E_NOTIMPL, so that implementations need not repeat them.
#pragma once

#include <cstdint>

#include "hbwtask/hbw_task.h"
#include "platform/bstr.h"
#include "platform/com.h"
#include "plugin/code_gen_request.h"

// --- Identifiers -----------------------------------------------------------

inline constexpr GUID CLSID_OrvekCodeGenerator = {
    0x47EA1837, 0xBE07, 0x4200, {0xA5, 0x25, 0x88, 0x0E, 0xEF, 0x27, 0x56, 0x28}};
inline constexpr GUID CLSID_OrvekExampleCodeGenerator = {
    0xE5DB8020, 0x2A60, 0x4DDF, {0x89, 0xBE, 0x9A, 0x87, 0x6D, 0xF6, 0x3D, 0x97}};

// The generator's interface table answers these four; the first is the one
// under which registration hands a generator to the host.
inline constexpr GUID IID_IhbwCodeGenerator4 = {
    0x9E9A44C8, 0xD20B, 0x417D, {0xB2, 0x07, 0xC8, 0x16, 0x4D, 0xE9, 0x40, 0x52}};
inline constexpr GUID IID_IhbwCodeGenerator3 = {
    0x898FA366, 0xD201, 0x4A24, {0x83, 0x2B, 0xDE, 0x8E, 0x42, 0x6A, 0xB3, 0xAE}};
inline constexpr GUID IID_IhbwCodeGenerator2 = {
    0x41050A0A, 0x59BB, 0x414F, {0xB8, 0xE0, 0x18, 0xFB, 0x71, 0xA0, 0xB4, 0x8B}};
inline constexpr GUID IID_IhbwCodeGenerator = {
    0xE09DDC66, 0x8813, 0x45D9, {0xBE, 0x68, 0xCC, 0x80, 0xA9, 0x59, 0xD7, 0x32}};

// The source identifier of every error report.
inline constexpr GUID kOrvekErrorSource = {
    0xF60327E8, 0x4590, 0x4572, {0xA8, 0x59, 0xB6, 0x22, 0x84, 0x5A, 0x4D, 0x59}};

inline constexpr GUID IID_IhbwGlobalHelper = {
    0x7A6F0CBB, 0xF251, 0x4F63, {0x88, 0x92, 0x6C, 0xBD, 0x6F, 0xF4, 0x2A, 0x16}};
inline constexpr GUID kOrvekPackageId = {
    0x40FB090E, 0xC74A, 0x4D3F, {0x9D, 0xEE, 0x03, 0x8E, 0xAE, 0xED, 0x1E, 0x33}};

// --- Records ---------------------------------------------------------------

extern "C" {

// The record passed to the error sink; `size` holds its size as built.
struct ErrorReport {
  uint32_t size;
  uint32_t kind;
  BSTR message;
  uint32_t field3;
  uint32_t field4;
  uint32_t field5;
  uint32_t field6;
};

struct VersionTriple {
  uint32_t major;
  uint32_t minor;
  uint32_t build;
};

}  // extern "C"

#if defined(__i386__)
static_assert(sizeof(ErrorReport) == 28 && offsetof(ErrorReport, message) == 8 &&
              offsetof(ErrorReport, field3) == 12 && offsetof(ErrorReport, field6) == 24);
#elif defined(__x86_64__)
static_assert(sizeof(ErrorReport) == 32 && offsetof(ErrorReport, message) == 8 &&
              offsetof(ErrorReport, field3) == 16 && offsetof(ErrorReport, field6) == 28);
#endif

// --- Interfaces ------------------------------------------------------------

class IhbwCodeGenerator : public IUnknown {
 public:
  virtual HRESULT GetIdentifier(GUID* identifier) = 0;            // slot 3
  virtual HRESULT GetName(BSTR* name) = 0;                        // slot 4
  virtual HRESULT GetDescription(BSTR* description) = 0;          // slot 5
  virtual HRESULT GetAuxiliary6(void** out) = 0;                  // slot 6
  virtual HRESULT GetSmallIcon(void** icon) = 0;                  // slot 7
  virtual HRESULT Notify8() = 0;                                  // slot 8
  virtual HRESULT PassObject9(IUnknown* in, IUnknown** out) = 0;  // slot 9
  virtual HRESULT GenerateCode(CodeGenRequest* request, IUnknown* options,
                               class IhbwErrorSink* sink) = 0;  // slot 10
  virtual HRESULT GetSecondIdentifier(GUID* identifier) = 0;    // slot 11
  virtual HRESULT Accept12(uint32_t value) = 0;                 // slot 12
  virtual HRESULT GetAuxiliary13(void** out) = 0;               // slot 13

 protected:
  ~IhbwCodeGenerator() = default;
};

// The later versions extend the same table without adding slots the module uses.
class IhbwCodeGenerator2 : public IhbwCodeGenerator {
 protected:
  ~IhbwCodeGenerator2() = default;
};
class IhbwCodeGenerator3 : public IhbwCodeGenerator2 {
 protected:
  ~IhbwCodeGenerator3() = default;
};
class IhbwCodeGenerator4 : public IhbwCodeGenerator3 {
 protected:
  ~IhbwCodeGenerator4() = default;
};

class IhbwErrorSink : public IUnknown {
 public:
  virtual HRESULT ReportError(const GUID* source, HRESULT status, ErrorReport* report) = 0;  // 3

 protected:
  ~IhbwErrorSink() = default;
};

// The host's registration helper.  Only slots 10 and 30 are called.
class IhbwGlobalHelper : public IUnknown {
 public:
  virtual HRESULT Unused3() { return E_NOTIMPL; }
  virtual HRESULT Unused4() { return E_NOTIMPL; }
  virtual HRESULT Unused5() { return E_NOTIMPL; }
  virtual HRESULT Unused6() { return E_NOTIMPL; }
  virtual HRESULT Unused7() { return E_NOTIMPL; }
  virtual HRESULT Unused8() { return E_NOTIMPL; }
  virtual HRESULT Unused9() { return E_NOTIMPL; }
  virtual HRESULT RegisterCodeGenerator(const GUID* classId,
                                        IhbwCodeGenerator* generator) = 0;  // 10
  virtual HRESULT Unused11() { return E_NOTIMPL; }
  virtual HRESULT Unused12() { return E_NOTIMPL; }
  virtual HRESULT Unused13() { return E_NOTIMPL; }
  virtual HRESULT Unused14() { return E_NOTIMPL; }
  virtual HRESULT Unused15() { return E_NOTIMPL; }
  virtual HRESULT Unused16() { return E_NOTIMPL; }
  virtual HRESULT Unused17() { return E_NOTIMPL; }
  virtual HRESULT Unused18() { return E_NOTIMPL; }
  virtual HRESULT Unused19() { return E_NOTIMPL; }
  virtual HRESULT Unused20() { return E_NOTIMPL; }
  virtual HRESULT Unused21() { return E_NOTIMPL; }
  virtual HRESULT Unused22() { return E_NOTIMPL; }
  virtual HRESULT Unused23() { return E_NOTIMPL; }
  virtual HRESULT Unused24() { return E_NOTIMPL; }
  virtual HRESULT Unused25() { return E_NOTIMPL; }
  virtual HRESULT Unused26() { return E_NOTIMPL; }
  virtual HRESULT Unused27() { return E_NOTIMPL; }
  virtual HRESULT Unused28() { return E_NOTIMPL; }
  virtual HRESULT Unused29() { return E_NOTIMPL; }
  virtual HRESULT BeginPackage(const GUID* packageId, const GUID* secondId, const char16_t* folder,
                               const char16_t* name, const char16_t* webAddress,
                               const char16_t* vendor, VersionTriple first, VersionTriple second,
                               VersionTriple third) = 0;  // slot 30

 protected:
  ~IhbwGlobalHelper() = default;
};

// The framework run-time library (libhbwTask.so), whose debug-report
// functions the module imports, declares them in its own header.
