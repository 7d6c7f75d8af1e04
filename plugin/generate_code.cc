#include "plugin/generate_code.h"

#include <optional>
#include <string>

#include "engine/generation.h"
#include "frontend/error_manager.h"
#include "model/name_conversion.h"
#include "model/run_failure.h"
#include "plugin/generation_options.h"
#include "plugin/host_interfaces.h"
#include "plugin/request_conversion.h"

namespace CCodeGenerator {
namespace {

// The host's options object or code target, with its extensions when it has them.
class HostExtensions {
 public:
  explicit HostExtensions(IUnknown* options) {
    if (options != nullptr &&
        options->QueryInterface(IID_IOrvekHostExtensions, extensions_.put()) != S_OK) {
      extensions_.reset();
    }
  }

  // The name of the generated source that `#line` markers go back to; empty
  // for a source without them.
  std::string lineMarkersName() const {
    const char* name = nullptr;
    if (extensions_ && extensions_->UseLineMarkers(&name) == S_OK && name != nullptr)
      return name;
    return "";
  }
  bool wantsSourceMap() const { return extensions_ && extensions_->WantsSourceMap() == S_OK; }
  void sendSourceMap(const SourceMap& map) const {
    if (extensions_)
      extensions_->ReceiveSourceMap(map.serialize().c_str());
  }

  LineEnding lineEnding() const {
    return extensions_ && extensions_->UseBareLineFeeds() == S_OK ? LineEnding::Lf
                                                                   : LineEnding::CrLf;
  }
  void reportFailureCause(const std::string& cause) const {
    if (extensions_ && !cause.empty())
      extensions_->ReportFailureCause(cause.c_str());
  }
  void reportWrittenFiles(const GenerationResult& result) const {
    if (!extensions_)
      return;
    for (const std::string& unchanged : result.unchangedFiles)
      extensions_->ReportUnchangedFile(unchanged.c_str());
    extensions_->ReportWrittenFiles(result.writtenFiles[0].c_str(), result.writtenFiles[1].c_str());
  }

 private:
  ComPtr<IOrvekHostExtensions> extensions_;
};

// The host's code target as the engine's receiver of texts.  The target's
// results are not looked at: what it does with the texts is its own affair.
class CodeTargetReceiver final : public TextReceiver {
 public:
  CodeTargetReceiver(IOrvekCodeTarget* target, const HostExtensions& host)
      : target_(target), host_(host) {}
  void receiveSource(const std::string& text) override { target_->ReceiveSource(text.c_str()); }
  void receiveHeader(const std::string& text) override { target_->ReceiveHeader(text.c_str()); }
  void receiveSourceMap(const SourceMap& map) override { host_.sendSourceMap(map); }

 private:
  IOrvekCodeTarget* target_;
  const HostExtensions& host_;
};

// The options' code target, released however the run ends.
struct ResolvedOptions {
  ResolvedOptions() = default;
  ResolvedOptions(const ResolvedOptions&) = delete;
  ResolvedOptions& operator=(const ResolvedOptions&) = delete;
  ~ResolvedOptions() {
    if (options.codeTarget != nullptr)
      options.codeTarget->Release();
  }
  GenerationOptions options;
};

HRESULT runGeneration(const CodeGenRequest* request, IUnknown* options,
                      const HostExtensions& host) {
  ResolvedOptions resolved;
  resolveOptions(options, resolved.options);  // fails for a null options object
  if (request == nullptr)
    throw RunFailure(E_FAIL, "the host passed no generation request");
  // Host names become identifiers under the character classification of
  // the locale the run is made in.
  const NameConversion names;
  const Task task = convertRequest(*request, names);

  const GenerationOptions& chosen = resolved.options;
  std::optional<CodeTargetReceiver> receiver;
  if (chosen.codeTarget != nullptr)
    receiver.emplace(chosen.codeTarget, host);
  GenerationSettings settings;
  settings.taskName = chosen.taskName;
  settings.functionName = chosen.functionName;
  settings.filePreamble = chosen.filePreamble;
  settings.receiver = receiver ? &*receiver : nullptr;
  settings.sourcePath = chosen.sourcePath;
  settings.headerPath = chosen.headerPath;
  settings.lineEnding = host.lineEnding();
  settings.lineMarkersName = host.lineMarkersName();
  settings.sourceMap = receiver && host.wantsSourceMap();

  GenerationResult result = generate(task, settings);
  if (result.templateError) {
    host.reportFailureCause(result.cause);
    throw CCodeGenException(result.templateErrorText);
  }
  if (FAILED(result.status)) {
    host.reportFailureCause(result.cause);
    return result.status;
  }
  if (result.writtenFiles.size() == 2)
    host.reportWrittenFiles(result);
  return S_OK;
}

}  // namespace

HRESULT generateCode(const CodeGenRequest* request, IUnknown* options) {
  const HostExtensions host(options);
  try {
    return runGeneration(request, options, host);
  } catch (const RunFailure& failure) {
    if (FAILED(failure.status))
      host.reportFailureCause(failure.cause);
    return failure.status;
  }
}

}  // namespace CCodeGenerator
