// A code target that keeps the generated source and header texts in memory,
// for the generate command's --check, which compares them with the files.
#pragma once

#include <string>

#include "host/module/named_code_target.h"

namespace OrvekHost {

class MemoryCodeTarget : public NamedCodeTarget {
 public:
  // A new object whose first reference `holder` takes.
  static MemoryCodeTarget* create(const TaskNames& names, ComPtr<IUnknown>& holder);

  // The texts as the engine handed them over, with bare line feeds.
  const std::string& source() const { return source_; }
  const std::string& header() const { return header_; }

  HRESULT ReceiveSource(const char* text) override;
  HRESULT ReceiveHeader(const char* text) override;

 protected:
  explicit MemoryCodeTarget(const TaskNames& names) : NamedCodeTarget(names) {}

 private:
  std::string source_;
  std::string header_;
};

}  // namespace OrvekHost
