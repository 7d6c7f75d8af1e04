#include "host/module/host_options.h"

#include <cstring>
#include <utility>

namespace OrvekHost {
namespace {

// A new string for the caller, or a null one for an absent text.
HRESULT giveString(const std::optional<std::u16string>& text, BSTR* out) {
  if (out == nullptr)
    return E_POINTER;
  *out = nullptr;
  if (!text)
    return S_OK;
  *out = SysAllocStringLen(text->data(), static_cast<uint32_t>(text->size()));
  return *out == nullptr ? E_OUTOFMEMORY : S_OK;
}

}  // namespace

// ----- HostOptions

HostOptions::HostOptions(TaskNames names, std::u16string outputPath, bool bareLineFeeds)
    : names_(std::move(names)), outputPath_(std::move(outputPath)), bareLineFeeds_(bareLineFeeds) {}

HostOptions* HostOptions::create(TaskNames names, std::u16string outputPath, bool bareLineFeeds,
                                 ComPtr<IUnknown>& holder) {
  auto* options =
      new CVxComObject<HostOptions>(std::move(names), std::move(outputPath), bareLineFeeds);
  options->QueryInterface(IID_IUnknown, holder.put());
  return options;
}

HRESULT HostOptions::GetOutputPath(BSTR* path) {
  return giveString(outputPath_, path);
}

HRESULT HostOptions::GetFunctionName(BSTR* name) {
  return giveString(names_.functionName, name);
}

HRESULT HostOptions::GetTaskName(BSTR* name) {
  return giveString(names_.taskName, name);
}

HRESULT HostOptions::GetFilePreamble(BSTR* preamble) {
  return giveString(names_.preamble, preamble);
}

// The framework's host stores a chosen path in the task; the program's task
// is a file it does not change, so the path is taken and not kept.
HRESULT HostOptions::SetOutputPath(const char16_t* /*path*/) {
  return S_OK;
}

HRESULT HostOptions::ReportFailureCause(const char* cause) {
  appendFailureCause(cause, failureCause_);
  return S_OK;
}

HRESULT HostOptions::UseLineMarkers(const char** fileName) {
  if (fileName == nullptr)
    return E_POINTER;
  if (!lineMarkersName_)
    return S_FALSE;
  *fileName = lineMarkersName_->c_str();
  return S_OK;
}

HRESULT HostOptions::UseBareLineFeeds() {
  return bareLineFeeds_ ? S_OK : S_FALSE;
}

HRESULT HostOptions::ReportWrittenFiles(const char* source, const char* header) {
  if (source == nullptr || header == nullptr)
    return E_POINTER;
  writtenFiles_ = WrittenFiles{source, header};
  return S_OK;
}

HRESULT HostOptions::ReportUnchangedFile(const char* path) {
  if (path == nullptr)
    return E_POINTER;
  unchangedFiles_.emplace_back(path);
  return S_OK;
}

// ----- StreamCodeTarget

StreamCodeTarget* StreamCodeTarget::create(const TaskNames& names, std::FILE* out,
                                           ComPtr<IUnknown>& holder) {
  auto* target = new CVxComObject<StreamCodeTarget>(names, out);
  target->QueryInterface(IID_IUnknown, holder.put());
  return target;
}

HRESULT StreamCodeTarget::write(const char* text) {
  if (text == nullptr)
    return E_POINTER;
  const size_t length = std::strlen(text);
  return std::fwrite(text, 1, length, out_) == length ? S_OK : E_FAIL;
}

HRESULT StreamCodeTarget::ReceiveSource(const char* text) {
  return write(text);
}

HRESULT StreamCodeTarget::ReceiveHeader(const char* text) {
  return write(text);
}

}  // namespace OrvekHost
