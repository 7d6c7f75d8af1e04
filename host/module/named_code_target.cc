#include "host/module/named_code_target.h"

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

}  // namespace

void appendFailureCause(const char* cause, std::string& causes) {
  if (cause == nullptr || *cause == '\0')
    return;
  if (!causes.empty() && causes.back() != '\n')
    causes += '\n';
  causes += cause;
}

NamedCodeTarget::NamedCodeTarget(const TaskNames& names)
    : taskName_(narrowOr(names.taskName, "MyTask")),
      functionName_(narrowOr(names.functionName, "MyFunction")),
      preamble_(narrowOr(names.preamble, "")) {}

HRESULT NamedCodeTarget::GetVersion(int32_t* version) {
  if (version == nullptr)
    return E_POINTER;
  *version = kMinimumCodeTargetVersion;
  return S_OK;
}

HRESULT NamedCodeTarget::GetFunctionName(const char** name) {
  return giveText(functionName_, name);
}

HRESULT NamedCodeTarget::GetTaskName(const char** name) {
  return giveText(taskName_, name);
}

HRESULT NamedCodeTarget::GetFilePreamble(const char** preamble) {
  return giveText(preamble_, preamble);
}

HRESULT NamedCodeTarget::UseLineMarkers(const char** fileName) {
  if (fileName == nullptr)
    return E_POINTER;
  if (!lineMarkersName_)
    return S_FALSE;
  *fileName = lineMarkersName_->c_str();
  return S_OK;
}

HRESULT NamedCodeTarget::ReceiveSourceMap(const char* map) {
  sourceMap_ = map != nullptr ? map : "";
  return S_OK;
}

HRESULT NamedCodeTarget::ReportFailureCause(const char* cause) {
  appendFailureCause(cause, failureCause_);
  return S_OK;
}

}  // namespace OrvekHost
