// The module's two code generators as the host framework sees them.
//
// ChbwCodeGenerator gives every operation of the code generator interface
// the framework's default.  OrvekCodeGenerator describes itself and runs a
// generation; OrvekExampleCodeGenerator differs from it only in name and
// description.  The objects are reference counted (CVxComObject) and belong
// to the host once registration has handed them over.
#pragma once

#include <cstdint>

#include "platform/bstr.h"
#include "platform/com.h"
#include "platform/com_object.h"
#include "plugin/code_gen_request.h"
#include "plugin/hbw_interfaces.h"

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

class OrvekCodeGenerator : public ChbwCodeGenerator {
 public:
  HRESULT GetIdentifier(GUID* identifier) override;
  HRESULT GetName(BSTR* name) override;
  HRESULT GetDescription(BSTR* description) override;
  HRESULT GetAuxiliary6(void** out) override;
  // The module's shared 16 by 16 icon; the caller must not free it.
  HRESULT GetSmallIcon(void** icon) override;
  // Runs one generation and sends any failure to `sink` as one message.
  // Switches LC_CTYPE to the user's default for the call and restores it.
  HRESULT GenerateCode(CodeGenRequest* request, IUnknown* options, IhbwErrorSink* sink) override;
};

class OrvekExampleCodeGenerator : public OrvekCodeGenerator {
 public:
  HRESULT GetName(BSTR* name) override;
  HRESULT GetDescription(BSTR* description) override;
};

// New generators with a reference count of 0; null when memory is short.
IhbwCodeGenerator4* createOrvekCodeGenerator();
IhbwCodeGenerator4* createOrvekExampleCodeGenerator();

// What GenerateCode calls for the run and for its two allocations.  Tests
// replace them to reach the failure paths that a real run does not provoke
// at will; everything else leaves them alone.
struct GenerateCodeHooks {
  HRESULT (*runGeneration)(const CodeGenRequest* request, IUnknown* options);
  // A copy of the locale name in a block that free() releases; null when
  // memory is short.
  char* (*copyLocaleName)(const char* name);
  BSTR (*allocateMessage)(const char16_t* text, uint32_t length);
  void (*freeMessage)(BSTR message);
};

extern GenerateCodeHooks generateCodeHooks;
