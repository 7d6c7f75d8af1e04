#include "host/module/memory_code_target.h"

namespace OrvekHost {
namespace {

HRESULT keepText(const char* text, std::string& kept) {
  if (text == nullptr)
    return E_POINTER;
  kept = text;
  return S_OK;
}

}  // namespace

MemoryCodeTarget* MemoryCodeTarget::create(const TaskNames& names, ComPtr<IUnknown>& holder) {
  auto* target = new CVxComObject<MemoryCodeTarget>(names);
  target->QueryInterface(IID_IUnknown, holder.put());
  return target;
}

HRESULT MemoryCodeTarget::ReceiveSource(const char* text) {
  return keepText(text, source_);
}

HRESULT MemoryCodeTarget::ReceiveHeader(const char* text) {
  return keepText(text, header_);
}

}  // namespace OrvekHost
