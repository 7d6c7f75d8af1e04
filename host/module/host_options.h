// The host's side of a generation: the options object that the generate
// command hands the engine when files are written, and the code target that
// takes the texts to standard output instead.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "host/module/named_code_target.h"
#include "platform/bstr.h"
#include "platform/com.h"
#include "platform/com_object.h"
#include "plugin/host_interfaces.h"

namespace OrvekHost {

// The generic options: the task's names, where the files go, and the
// host's extensions (the cause of a failure, bare line feeds).  One table of
// operations answers all three options identifiers.
class HostOptions : public CVxComObjectRoot,
                    public IhbwGenericGenerateCodeOptions5,
                    public IOrvekHostExtensions {
 public:
  using PrimaryInterface = IhbwGenericGenerateCodeOptions5;
  static constexpr GUID kInterfaceIds[] = {IID_IhbwGenerateCodeOptionsNames,
                                           IID_IhbwGenerateCodeOptionsOutputPath,
                                           IID_IhbwGenerateCodeOptionsStorePath};
  using SecondaryInterface = IOrvekHostExtensions;
  static constexpr GUID kSecondaryInterfaceIds[] = {IID_IOrvekHostExtensions};

  // A new object whose first reference `holder` takes; the object lives
  // until its last reference is released.  An empty `outputPath` leaves the
  // choice to the save dialog.
  static HostOptions* create(TaskNames names, std::u16string outputPath, bool bareLineFeeds,
                             ComPtr<IUnknown>& holder);

  // The cause the engine reported for a failed run; empty when none.
  const std::string& failureCause() const { return failureCause_; }
  // The source and header files the module says it wrote.
  struct WrittenFiles {
    std::string source;
    std::string header;
  };
  const std::optional<WrittenFiles>& writtenFiles() const { return writtenFiles_; }
  // Whether the module left the file at `path`, which it says it wrote, as
  // it was, since it already held what was written.
  bool leftUnchanged(const std::string& path) const {
    return std::find(unchangedFiles_.begin(), unchangedFiles_.end(), path) != unchangedFiles_.end();
  }

  // Absent names give a null string, so that the engine's defaults apply.
  HRESULT GetOutputPath(BSTR* path) override;
  HRESULT GetFunctionName(BSTR* name) override;
  HRESULT GetTaskName(BSTR* name) override;
  HRESULT GetFilePreamble(BSTR* preamble) override;
  HRESULT SetOutputPath(const char16_t* path) override;

  HRESULT ReportFailureCause(const char* cause) override;
  HRESULT UseBareLineFeeds() override;
  HRESULT ReportWrittenFiles(const char* source, const char* header) override;
  HRESULT ReportUnchangedFile(const char* path) override;
  // Asks for `#line` markers back to `fileName`, the source as it is named.
  void askForLineMarkers(std::string fileName) { lineMarkersName_ = std::move(fileName); }
  HRESULT UseLineMarkers(const char** fileName) override;

 protected:
  HostOptions(TaskNames names, std::u16string outputPath, bool bareLineFeeds);

 private:
  const TaskNames names_;
  const std::u16string outputPath_;
  const bool bareLineFeeds_;
  std::optional<WrittenFiles> writtenFiles_;
  std::vector<std::string> unchangedFiles_;
  std::string failureCause_;
  std::optional<std::string> lineMarkersName_;
};

// Takes the generated texts and writes them to `out` exactly as received:
// the source first, then the header, as the engine hands them over.
class StreamCodeTarget : public NamedCodeTarget {
 public:
  // A new object whose first reference `holder` takes.
  static StreamCodeTarget* create(const TaskNames& names, std::FILE* out, ComPtr<IUnknown>& holder);

  HRESULT ReceiveSource(const char* text) override;
  HRESULT ReceiveHeader(const char* text) override;

 protected:
  StreamCodeTarget(const TaskNames& names, std::FILE* out) : NamedCodeTarget(names), out_(out) {}

 private:
  HRESULT write(const char* text);

  std::FILE* const out_;
};

}  // namespace OrvekHost
