// The module's two code generators as the host framework sees them.
//
// ChbwCodeGenerator gives every operation of the code generator interface
// the framework's default.  OrvekCodeGenerator describes itself and runs a
// generation through the hooks it is made with; OrvekExampleCodeGenerator
// differs from it only in name and description.  The objects are reference
// counted (CVxComObject) and belong to the host once registration has handed
// them over.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/bstr.h"
#include "platform/com.h"
#include "platform/com_object.h"
#include "plugin/code_gen_request.h"
#include "plugin/hbw_interfaces.h"

// The message that the generate operation sends the error sink for a
// failure other than a file that cannot be written or exhausted memory.  A
// host that is also told the failure's cause (IOrvekHostExtensions) shows
// the cause instead.
inline constexpr const char* kGenericFailureMessage =
    "Unexpected code generation error.  Please check your installation.";

class ChbwCodeGenerator : public CVxComObjectRoot, public IhbwCodeGenerator4 {
 public:
  using PrimaryInterface = IhbwCodeGenerator4;
  static constexpr GUID kInterfaceIds[] = {IID_IhbwCodeGenerator4, IID_IhbwCodeGenerator3,
                                           IID_IhbwCodeGenerator2, IID_IhbwCodeGenerator};

  // All-zero identifier.
  HRESULT GetIdentifier(GUID* identifier) override;
  // Null name.
  HRESULT GetName(BSTR* name) override;
  // GetDescription has no default: every generator describes itself.
  HRESULT GetAuxiliary6(void** out) override;
  // No icon.
  HRESULT GetSmallIcon(void** icon) override;
  HRESULT Notify8() override;
  // Hands `in` back through `out` with a reference added.
  HRESULT PassObject9(IUnknown* in, IUnknown** out) override;
  // Generates nothing.
  HRESULT GenerateCode(CodeGenRequest* request, IUnknown* options, IhbwErrorSink* sink) override;
  // All-zero identifier.
  HRESULT GetSecondIdentifier(GUID* identifier) override;
  HRESULT Accept12(uint32_t value) override;
  HRESULT GetAuxiliary13(void** out) override;
};

// What GenerateCode calls for the run and for its two allocations.  The
// module's generators get realGenerateCodeHooks(); a test makes a generator
// with its own to reach the failure paths that a real run does not provoke
// at will.
struct GenerateCodeHooks {
  std::function<HRESULT(const CodeGenRequest* request, IUnknown* options)> runGeneration;
  // A copy of the locale name in a block that free() releases; null when
  // memory is short.
  std::function<char*(const char* name)> copyLocaleName;
  std::function<BSTR(const char16_t* text, uint32_t length)> allocateMessage;
  std::function<void(BSTR message)> freeMessage;
};

// The generation driver, malloc and the BSTR allocator.
const GenerateCodeHooks& realGenerateCodeHooks();

class OrvekCodeGenerator : public ChbwCodeGenerator {
 public:
  explicit OrvekCodeGenerator(const GenerateCodeHooks& hooks) : hooks_(hooks) {}

  HRESULT GetIdentifier(GUID* identifier) override;
  HRESULT GetName(BSTR* name) override;
  HRESULT GetDescription(BSTR* description) override;
  HRESULT GetAuxiliary6(void** out) override;
  // The module's shared 16 by 16 icon; the caller must not free it.
  HRESULT GetSmallIcon(void** icon) override;
  // Runs one generation and sends any failure to `sink` as one message.
  // Switches LC_CTYPE to the user's default for the call and restores it.
  HRESULT GenerateCode(CodeGenRequest* request, IUnknown* options, IhbwErrorSink* sink) override;

 private:
  const GenerateCodeHooks hooks_;
};

class OrvekExampleCodeGenerator : public OrvekCodeGenerator {
 public:
  using OrvekCodeGenerator::OrvekCodeGenerator;

  HRESULT GetName(BSTR* name) override;
  HRESULT GetDescription(BSTR* description) override;
};

// New generators with the real hooks and a reference count of 0; null when
// memory is short.
IhbwCodeGenerator4* createOrvekCodeGenerator();
IhbwCodeGenerator4* createOrvekExampleCodeGenerator();
