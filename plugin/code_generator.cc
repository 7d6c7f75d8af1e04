#include "plugin/code_generator.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <string_view>

#include "plugin/generate_code.h"
#include "platform/icon.h"
#include "platform/narrow_text.h"
#include "plugin/debug_log.h"

namespace {

constexpr char16_t kName[] = u"Orvek Code";
constexpr char16_t kDescription[] = u"Generates Orvek source files which perform your work";
constexpr char16_t kExampleName[] = u"Orvek Example Code";
constexpr char16_t kExampleDescription[] = u"Generates Orvek example code";

constexpr const char* kWriteFailureMessage =
    "An error occurred while trying to write to the specified file(s).";
constexpr const char* kOutOfMemoryMessage = "Out of memory.";

// Room of the message buffer, in UTF-16 code units before its terminator.
constexpr uint32_t kMessageCapacity = 1023;

char* copyLocaleNameWithMalloc(const char* name) {
  const size_t size = std::strlen(name) + 1;
  char* const copy = static_cast<char*>(std::malloc(size));
  if (copy != nullptr) {
    std::memcpy(copy, name, size);
  }
  return copy;
}

HRESULT newString(const char16_t* text, BSTR* out) {
  *out = SysAllocString(text);
  return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

// Keeps the name of the LC_CTYPE locale that was current before the call and
// puts it back when the call ends, however it ends.
class SavedCtypeLocale {
 public:
  explicit SavedCtypeLocale(const GenerateCodeHooks& hooks) : hooks_(hooks) {}
  SavedCtypeLocale(const SavedCtypeLocale&) = delete;
  SavedCtypeLocale& operator=(const SavedCtypeLocale&) = delete;
  ~SavedCtypeLocale() {
    if (name_ != nullptr) {
      std::setlocale(LC_CTYPE, name_);
      std::free(name_);
    }
  }

  // False when there is no memory for the copy.
  bool save() {
    const char* const current = std::setlocale(LC_CTYPE, nullptr);
    name_ = hooks_.copyLocaleName(current != nullptr ? current : "C");
    return name_ != nullptr;
  }

 private:
  const GenerateCodeHooks& hooks_;
  char* name_ = nullptr;
};

// The buffer that receives the message sent to the error sink; freed once,
// right after the message has gone, or when the call ends.
class MessageBuffer {
 public:
  explicit MessageBuffer(const GenerateCodeHooks& hooks) : hooks_(hooks) {}
  MessageBuffer(const MessageBuffer&) = delete;
  MessageBuffer& operator=(const MessageBuffer&) = delete;
  ~MessageBuffer() { free(); }

  // False when there is no memory for the buffer.
  bool allocate() {
    text_ = hooks_.allocateMessage(nullptr, kMessageCapacity);
    return text_ != nullptr;
  }
  bool exists() const { return text_ != nullptr; }

  // Sends `message` (8-bit text of the current locale) to `sink` with
  // `status`, then frees the buffer.
  void send(IhbwErrorSink* sink, HRESULT status, const char* message) {
    std::u16string wide;
    narrowToUtf16(message, wide);
    const size_t length = wide.size() < kMessageCapacity ? wide.size() : kMessageCapacity;
    std::memcpy(text_, wide.data(), length * sizeof(char16_t));
    text_[length] = u'\0';

    ErrorReport report{};
    report.size = sizeof(ErrorReport);
    report.kind = 5;
    report.message = text_;
    sink->ReportError(&kOrvekErrorSource, status, &report);
    free();
  }

 private:
  void free() {
    if (text_ != nullptr) {
      hooks_.freeMessage(text_);
      text_ = nullptr;
    }
  }

  const GenerateCodeHooks& hooks_;
  BSTR text_ = nullptr;
};

}  // namespace

const GenerateCodeHooks& realGenerateCodeHooks() {
  static const GenerateCodeHooks hooks = {CCodeGenerator::generateCode, copyLocaleNameWithMalloc,
                                          SysAllocStringLen, SysFreeString};
  return hooks;
}

// --- ChbwCodeGenerator -------------------------------------------------------

HRESULT ChbwCodeGenerator::GetIdentifier(GUID* identifier) {
  *identifier = GUID{};
  return S_OK;
}

HRESULT ChbwCodeGenerator::GetName(BSTR* name) {
  *name = nullptr;
  return S_OK;
}

HRESULT ChbwCodeGenerator::GetAuxiliary6(void** out) {
  *out = nullptr;
  return S_OK;
}

HRESULT ChbwCodeGenerator::GetSmallIcon(void** icon) {
  *icon = nullptr;
  return S_OK;
}

HRESULT ChbwCodeGenerator::Notify8() {
  return S_OK;
}

HRESULT ChbwCodeGenerator::PassObject9(IUnknown* in, IUnknown** out) {
  *out = in;
  if (in != nullptr) {
    in->AddRef();
  }
  return S_OK;
}

HRESULT ChbwCodeGenerator::GenerateCode(CodeGenRequest*, IUnknown*, IhbwErrorSink*) {
  return S_OK;
}

HRESULT ChbwCodeGenerator::GetSecondIdentifier(GUID* identifier) {
  *identifier = GUID{};
  return S_OK;
}

HRESULT ChbwCodeGenerator::Accept12(uint32_t) {
  return S_OK;
}

HRESULT ChbwCodeGenerator::GetAuxiliary13(void** out) {
  *out = nullptr;
  return S_OK;
}

// --- OrvekCodeGenerator ------------------------------------------------------

HRESULT OrvekCodeGenerator::GetIdentifier(GUID* identifier) {
  // The example generator identifies itself the same way.
  *identifier = CLSID_OrvekCodeGenerator;
  return S_OK;
}

HRESULT OrvekCodeGenerator::GetName(BSTR* name) {
  return newString(kName, name);
}

HRESULT OrvekCodeGenerator::GetDescription(BSTR* description) {
  return newString(kDescription, description);
}

HRESULT OrvekCodeGenerator::GetAuxiliary6(void** out) {
  *out = nullptr;
  return S_OK;
}

HRESULT OrvekCodeGenerator::GetSmallIcon(void** icon) {
  // A missing image gives a null handle and still succeeds.
  const IconImage* const image = loadModuleIcon(kModuleIconResource, 16, 16);
  *icon = const_cast<IconImage*>(image);
  return S_OK;
}

HRESULT OrvekCodeGenerator::GenerateCode(CodeGenRequest* request, IUnknown* options,
                                         IhbwErrorSink* sink) {
  if (sink == nullptr) {
    return E_FAIL;
  }
  // Declared before the handlers so that they can still send a message, and
  // destroyed after them: the locale comes back on every way out.
  SavedCtypeLocale savedLocale(hooks_);
  MessageBuffer message(hooks_);
  HRESULT status = S_OK;
  try {
    if (!savedLocale.save()) {
      throw std::bad_alloc();
    }
    // Host names are sanitised under the user's character classification.
    std::setlocale(LC_CTYPE, "");
    if (!message.allocate()) {
      throw std::bad_alloc();
    }
    status = hooks_.runGeneration(request, options);
    if (FAILED(status)) {
      message.send(sink, status,
                   status == E_ACCESSDENIED ? kWriteFailureMessage : kGenericFailureMessage);
    }
  } catch (const std::bad_alloc&) {
    status = E_OUTOFMEMORY;
    if (message.exists()) {
      message.send(sink, status, kOutOfMemoryMessage);
    }
  } catch (const std::exception& error) {
    status = E_FAIL;
    if (message.exists()) {
      message.send(sink, status, kGenericFailureMessage);
    }
    writeDebugLog(error.what());
  }
  return status;
}

// --- OrvekExampleCodeGenerator -----------------------------------------------

HRESULT OrvekExampleCodeGenerator::GetName(BSTR* name) {
  return newString(kExampleName, name);
}

HRESULT OrvekExampleCodeGenerator::GetDescription(BSTR* description) {
  return newString(kExampleDescription, description);
}

// --- Creation ----------------------------------------------------------------

IhbwCodeGenerator4* createOrvekCodeGenerator() {
  return new (std::nothrow) CVxComObject<OrvekCodeGenerator>(realGenerateCodeHooks());
}

IhbwCodeGenerator4* createOrvekExampleCodeGenerator() {
  return new (std::nothrow) CVxComObject<OrvekExampleCodeGenerator>(realGenerateCodeHooks());
}
