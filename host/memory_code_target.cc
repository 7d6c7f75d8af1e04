#include "host/memory_code_target.h"

#include "platform/narrow_text.h"

namespace OrvekHost {
namespace {

std::string narrowOr(const std::optional<std::u16string>& text, const char* fallback) {
  if (!text)
    return fallback;
  std::string narrow;
  utf16ToNarrow(std::u16string_view(*text), narrow);
  return narrow;
}

HRESULT giveText(const std::string& text, const char** out) {
  if (out == nullptr)
    return E_POINTER;
  *out = text.c_str();
  return S_OK;
}

HRESULT keepText(const char* text, std::string& kept) {
  if (text == nullptr)
    return E_POINTER;
  kept = text;
  return S_OK;
}

}  // namespace

MemoryCodeTarget::MemoryCodeTarget(const TaskNames& names)
    : taskName_(narrowOr(names.taskName, "MyTask")),
      functionName_(narrowOr(names.functionName, "MyFunction")),
      preamble_(narrowOr(names.preamble, "")) {}

MemoryCodeTarget* MemoryCodeTarget::create(const TaskNames& names, ComPtr<IUnknown>& holder) {
  auto* target = new CVxComObject<MemoryCodeTarget>(names);
  // The returned pointer is valid while a reference such as `holder` remains.
  target->QueryInterface(IID_IUnknown, holder.put());
  return target;
}

HRESULT MemoryCodeTarget::GetVersion(int32_t* version) {
  if (version == nullptr)
    return E_POINTER;
  *version = kMinimumCodeTargetVersion;
  return S_OK;
}

HRESULT MemoryCodeTarget::GetFunctionName(const char** name) {
  return giveText(functionName_, name);
}

HRESULT MemoryCodeTarget::GetTaskName(const char** name) {
  return giveText(taskName_, name);
}

HRESULT MemoryCodeTarget::GetFilePreamble(const char** preamble) {
  return giveText(preamble_, preamble);
}

HRESULT MemoryCodeTarget::ReceiveSource(const char* text) {
  return keepText(text, source_);
}

HRESULT MemoryCodeTarget::ReceiveHeader(const char* text) {
  return keepText(text, header_);
}

HRESULT MemoryCodeTarget::ReportFailureCause(const char* cause) {
  if (cause == nullptr || *cause == '\0')
    return S_OK;
  if (!failureCause_.empty() && failureCause_.back() != '\n')
    failureCause_ += '\n';
  failureCause_ += cause;
  return S_OK;
}

}  // namespace OrvekHost
