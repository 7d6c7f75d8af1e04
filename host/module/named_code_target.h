// What the host's code targets share: they answer the engine with the task's
// names and the target version, and keep the causes a failed run reports.
// How the generated texts are taken is each target's own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/com.h"
#include "platform/com_object.h"
#include "plugin/host_interfaces.h"

namespace OrvekHost {

// The names of a task as its file gives them; absent ones take defaults.
struct TaskNames {
  std::optional<std::u16string> taskName;
  std::optional<std::u16string> functionName;
  std::optional<std::u16string> preamble;
};

// Adds one reported cause of a failure to `causes`, on a line of its own;
// a null or empty cause adds nothing.
void appendFailureCause(const char* cause, std::string& causes);

class NamedCodeTarget : public CVxComObjectRoot,
                        public IOrvekCodeTarget,
                        public IOrvekHostExtensions {
 public:
  using PrimaryInterface = IOrvekCodeTarget;
  static constexpr GUID kInterfaceIds[] = {IID_IOrvekCodeTarget};
  using SecondaryInterface = IOrvekHostExtensions;
  static constexpr GUID kSecondaryInterfaceIds[] = {IID_IOrvekHostExtensions};

  // The cause the engine reported for a failed run; empty when none.
  const std::string& failureCause() const { return failureCause_; }

  HRESULT GetVersion(int32_t* version) override;
  HRESULT GetFunctionName(const char** name) override;
  HRESULT GetTaskName(const char** name) override;
  HRESULT GetFilePreamble(const char** preamble) override;

  HRESULT ReportFailureCause(const char* cause) override;
  // No files are written through a code target, so it chooses no line ends.
  HRESULT UseBareLineFeeds() override { return S_FALSE; }

  // Asks for `#line` markers back to `fileName`, the source as it will be
  // named; and for the source map, which sourceMap() then holds.
  void askForLineMarkers(std::string fileName) { lineMarkersName_ = std::move(fileName); }
  void askForSourceMap() { wantsSourceMap_ = true; }
  const std::string& sourceMap() const { return sourceMap_; }
  HRESULT UseLineMarkers(const char** fileName) override;
  HRESULT WantsSourceMap() override { return wantsSourceMap_ ? S_OK : S_FALSE; }
  HRESULT ReceiveSourceMap(const char* map) override;

 protected:
  // Absent names become "MyTask", "MyFunction" and "", as for files.
  explicit NamedCodeTarget(const TaskNames& names);

 private:
  std::string taskName_;
  std::string functionName_;
  std::string preamble_;
  std::string failureCause_;
  std::optional<std::string> lineMarkersName_;
  bool wantsSourceMap_ = false;
  std::string sourceMap_;
};

}  // namespace OrvekHost
