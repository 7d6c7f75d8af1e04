// Interfaces through which a host hands the module its options and receives
// generated code.  Slots not used by the module are declared so that the
// tables keep their shape, and answer E_NOTIMPL unless a host overrides them.
#pragma once

#include <cstdint>

#include "platform/bstr.h"
#include "platform/com.h"

// A host-side object that receives the generated texts instead of files.
inline constexpr GUID IID_IOrvekCodeTarget = {
    0xC4861DAC, 0x5D2F, 0x4E79, {0xB7, 0xF2, 0x11, 0x0D, 0x8E, 0x9E, 0x44, 0x22}};

class IOrvekCodeTarget : public IUnknown {
 public:
  virtual HRESULT GetVersion(int32_t* version) = 0;            // slot 3
  virtual HRESULT GetFunctionName(const char** name) = 0;      // slot 4
  virtual HRESULT Unused5() { return E_NOTIMPL; }              // slot 5
  virtual HRESULT GetTaskName(const char** name) = 0;          // slot 6
  virtual HRESULT Unused7() { return E_NOTIMPL; }              // slot 7
  virtual HRESULT Unused8() { return E_NOTIMPL; }              // slot 8
  virtual HRESULT ReceiveSource(const char* text) = 0;         // slot 9
  virtual HRESULT Unused10() { return E_NOTIMPL; }             // slot 10
  virtual HRESULT ReceiveHeader(const char* text) = 0;         // slot 11
  virtual HRESULT GetFilePreamble(const char** preamble) = 0;  // slot 12

 protected:
  ~IOrvekCodeTarget() = default;
};

inline constexpr int32_t kMinimumCodeTargetVersion = 700;

// The generic options family: one table of operations answered under three
// identifiers.
inline constexpr GUID IID_IhbwGenerateCodeOptionsNames = {
    0x62ABC730, 0x3464, 0x4BF6, {0x96, 0xF5, 0x03, 0x01, 0xC3, 0xB2, 0x78, 0xC6}};
inline constexpr GUID IID_IhbwGenerateCodeOptionsOutputPath = {
    0xE183A031, 0x73E5, 0x453D, {0x98, 0xC3, 0xD4, 0xE9, 0x8D, 0xBA, 0x75, 0x5B}};
inline constexpr GUID IID_IhbwGenerateCodeOptionsStorePath = {
    0xD6C9FFEE, 0x7AB6, 0x4C9B, {0xAC, 0xD0, 0x2B, 0x1F, 0x17, 0x31, 0x2D, 0x33}};

class IhbwGenericGenerateCodeOptions5 : public IUnknown {
 public:
  virtual HRESULT GetOutputPath(BSTR* path) = 0;            // slot 3
  virtual HRESULT Unused4() { return E_NOTIMPL; }           // slot 4
  virtual HRESULT GetFunctionName(BSTR* name) = 0;          // slot 5
  virtual HRESULT GetTaskName(BSTR* name) = 0;              // slot 6
  virtual HRESULT GetFilePreamble(BSTR* preamble) = 0;      // slot 7
  virtual HRESULT Unused8() { return E_NOTIMPL; }           // slot 8
  virtual HRESULT Unused9() { return E_NOTIMPL; }           // slot 9
  virtual HRESULT Unused10() { return E_NOTIMPL; }          // slot 10
  virtual HRESULT Unused11() { return E_NOTIMPL; }          // slot 11
  virtual HRESULT SetOutputPath(const char16_t* path) = 0;  // slot 12

 protected:
  ~IhbwGenericGenerateCodeOptions5() = default;
};

// Optional extensions of a host: an options object or code target that also
// answers this identifier is told, in plain words, why a generation failed,
// may ask for files with bare line feeds, and is told which files a
// generation wrote and which of them it left as they were.  None of them
// changes what the error sink receives.
inline constexpr GUID IID_IOrvekHostExtensions = {
    0x6F1D2A47, 0x93B8, 0x4C1E, {0xA5, 0x0D, 0x7E, 0x21, 0x4B, 0x9C, 0x36, 0xE8}};

class IOrvekHostExtensions : public IUnknown {
 public:
  virtual HRESULT ReportFailureCause(const char* cause) = 0;  // slot 3
  // S_OK asks for files with bare line feeds; S_FALSE for CR LF.
  virtual HRESULT UseBareLineFeeds() = 0;  // slot 4
  // After a generation that wrote files: their paths, 8-bit text.
  virtual HRESULT ReportWrittenFiles(const char*, const char*) { return E_NOTIMPL; }  // slot 5
  // Before ReportWrittenFiles, for each of those files that already held
  // what was written and was left as it was: its path.
  virtual HRESULT ReportUnchangedFile(const char*) { return E_NOTIMPL; }  // slot 6
  // S_OK asks for a source with `#line` markers into the template and back to
  // its own lines, which `*fileName` (8-bit text, kept by the host) names.
  virtual HRESULT UseLineMarkers(const char** fileName) {  // slot 7
    static_cast<void>(fileName);
    return E_NOTIMPL;
  }
  // S_OK asks for the source map of a code target's source: after the
  // texts, ReceiveSourceMap gets, for each line of the source, "STEP LINE\n"
  // (the step the line is of, "-" for none; the template's line, 0 for the
  // generator's own text).
  virtual HRESULT WantsSourceMap() { return E_NOTIMPL; }                  // slot 8
  virtual HRESULT ReceiveSourceMap(const char*) { return E_NOTIMPL; }     // slot 9

 protected:
  ~IOrvekHostExtensions() = default;
};
