// A code target that keeps the generated source and header texts in memory,
// for the generate command's --check, which compares them with the files.
#pragma once

#include <cstdint>
#include <string>

#include "host/host_options.h"
#include "platform/com.h"
#include "platform/com_object.h"
#include "plugin/host_interfaces.h"

namespace OrvekHost {

class MemoryCodeTarget : public CVxComObjectRoot,
                         public IOrvekCodeTarget,
                         public IOrvekHostExtensions {
 public:
  using PrimaryInterface = IOrvekCodeTarget;
  static constexpr GUID kInterfaceIds[] = {IID_IOrvekCodeTarget};
  using SecondaryInterface = IOrvekHostExtensions;
  static constexpr GUID kSecondaryInterfaceIds[] = {IID_IOrvekHostExtensions};

  // A new object whose first reference `holder` takes.  Absent names become
  // "MyTask", "MyFunction" and "", as for files.
  static MemoryCodeTarget* create(const TaskNames& names, ComPtr<IUnknown>& holder);

  // The texts as the engine handed them over, with bare line feeds.
  const std::string& source() const { return source_; }
  const std::string& header() const { return header_; }
  const std::string& failureCause() const { return failureCause_; }

  HRESULT GetVersion(int32_t* version) override;
  HRESULT GetFunctionName(const char** name) override;
  HRESULT GetTaskName(const char** name) override;
  HRESULT GetFilePreamble(const char** preamble) override;
  HRESULT ReceiveSource(const char* text) override;
  HRESULT ReceiveHeader(const char* text) override;

  HRESULT ReportFailureCause(const char* cause) override;
  // The caller chooses the line ends of the comparison.
  HRESULT UseBareLineFeeds() override { return S_FALSE; }

 protected:
  explicit MemoryCodeTarget(const TaskNames& names);

 private:
  std::string taskName_;
  std::string functionName_;
  std::string preamble_;
  std::string source_;
  std::string header_;
  std::string failureCause_;
};

}  // namespace OrvekHost
