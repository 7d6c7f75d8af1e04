#include "plugin/generation_options.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "model/run_failure.h"
#include "platform/bstr.h"
#include "platform/narrow_text.h"
#include "platform/text/shortened.h"
#include "platform/text/unicode.h"

namespace CCodeGenerator {
namespace {

// A BSTR handed to the module, freed when the holder goes.
class OwnedBstr {
 public:
  OwnedBstr() = default;
  ~OwnedBstr() { SysFreeString(text_); }
  // A copy would free the same string a second time.
  OwnedBstr(const OwnedBstr&) = delete;
  OwnedBstr& operator=(const OwnedBstr&) = delete;

  BSTR get() const { return text_; }
  // Frees the old string first, so a holder can be filled again. The pointer is then null, so a
  // getter that writes nothing reads as "no text".
  BSTR* put() {
    SysFreeString(text_);
    text_ = nullptr;
    return &text_;
  }

 private:
  BSTR text_ = nullptr;
};

// E_FAIL becomes "0x80004005": ten characters and the terminator, which fit the buffer.
std::string statusText(HRESULT status) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(status));
  return text;
}

// A text of the options that would reach the files with '?' for characters
// the locale cannot represent.
[[noreturn]] void failUnrepresentable(const char* what, const char16_t* text) {
  throw RunFailure(E_FAIL, std::string("the ") + what + " \"" + shortenedForMessage(toUtf8(text)) +
                               "\" " + unrepresentableTextReason());
}

// One name from the options: a failure status fails the run, a null string
// takes the default, an empty one stays empty.
void readOptionsText(HRESULT status, const OwnedBstr& text, const char* fallback, const char* what,
                     std::string& out) {
  if (FAILED(status)) {
    throw RunFailure(E_FAIL, std::string("the options object fails to give the ") + what +
                                      " (status " + statusText(status) + ")");
  }
  if (text.get() == nullptr) {
    out = fallback;
  } else if (!utf16ToNarrow(text.get(), out)) {
    failUnrepresentable(what, text.get());
  }
}

void readCodeTargetText(HRESULT (IOrvekCodeTarget::*get)(const char**), IOrvekCodeTarget& target,
                        const char* what, std::string& out) {
  const char* text = nullptr;
  (target.*get)(&text);
  if (text == nullptr)
    throw RunFailure(E_FAIL, std::string("the code target gives no ") + what);
  // The target owns the text: copy it at once.
  out = text;
}

void resolveCodeTarget(IOrvekCodeTarget& target, GenerationOptions& out) {
  int32_t version = 0;
  target.GetVersion(&version);
  if (version < kMinimumCodeTargetVersion) {
    throw RunFailure(E_FAIL, "the code target reports version " + std::to_string(version) +
                                      "; at least " + std::to_string(kMinimumCodeTargetVersion) +
                                      " is needed");
  }
  readCodeTargetText(&IOrvekCodeTarget::GetTaskName, target, "task name", out.taskName);
  readCodeTargetText(&IOrvekCodeTarget::GetFunctionName, target, "function name", out.functionName);
  readCodeTargetText(&IOrvekCodeTarget::GetFilePreamble, target, "file preamble", out.filePreamble);
  out.sourcePath.clear();
  out.headerPath.clear();
}

// True when the object answers `iid` with a pointer.  A pointer that comes
// with a failure status carries no reference and is dropped, not released.
bool queryOptions(IUnknown& options, const GUID& iid,
                  ComPtr<IhbwGenericGenerateCodeOptions5>& interface) {
  if (FAILED(options.QueryInterface(iid, interface.put()))) {
    interface.detach();
    return false;
  }
  // A success status with a null pointer also counts as "not offered".
  return static_cast<bool>(interface);
}

void requireOptions(IUnknown& options, const GUID& iid, const char* what,
                    ComPtr<IhbwGenericGenerateCodeOptions5>& interface) {
  if (!queryOptions(options, iid, interface)) {
    throw RunFailure(E_FAIL,
                          std::string("the options object offers no interface for ") + what);
  }
}

}  // namespace

void resolveOptions(IUnknown* options, GenerationOptions& out, const SaveFileChooser& chooseFile) {
  if (options == nullptr)
    throw RunFailure(E_FAIL, "the host passed no options object");

  // A code target takes the texts itself; from here on its one reference is
  // the caller's, also when the target turns out to be unusable.
  void* targetPointer = nullptr;
  if (SUCCEEDED(options->QueryInterface(IID_IOrvekCodeTarget, &targetPointer)) &&
      targetPointer != nullptr) {
    out.codeTarget = static_cast<IOrvekCodeTarget*>(targetPointer);
    resolveCodeTarget(*out.codeTarget, out);
    return;
  }

  ComPtr<IhbwGenericGenerateCodeOptions5> names;
  requireOptions(*options, IID_IhbwGenerateCodeOptionsNames, "the task and function names", names);
  OwnedBstr taskName;
  readOptionsText(names->GetTaskName(taskName.put()), taskName, "MyTask", "task name",
                  out.taskName);
  OwnedBstr functionName;
  readOptionsText(names->GetFunctionName(functionName.put()), functionName, "MyFunction",
                  "function name", out.functionName);
  OwnedBstr filePreamble;
  readOptionsText(names->GetFilePreamble(filePreamble.put()), filePreamble, "", "file preamble",
                  out.filePreamble);

  ComPtr<IhbwGenericGenerateCodeOptions5> outputPath;
  requireOptions(*options, IID_IhbwGenerateCodeOptionsOutputPath, "the output path", outputPath);
  OwnedBstr pathText;
  const HRESULT pathStatus = outputPath->GetOutputPath(pathText.put());
  if (FAILED(pathStatus)) {
    throw RunFailure(E_FAIL, "the options object fails to give the output path (status " +
                                      statusText(pathStatus) + ")");
  }
  if (pathText.get() == nullptr)
    throw RunFailure(E_FAIL, "the options object gives no output path");
  std::string path;
  if (!utf16ToNarrow(pathText.get(), path))
    failUnrepresentable("output path", pathText.get());

  bool dialogUsed = false;
  if (path.empty()) {
    std::u16string chosen;
    SaveDialogSettings settings;
    settings.filesWritten = [](const std::string& chosenPath) {
      const OutputFilePaths files = outputFilePaths(chosenPath);
      return std::vector<std::string>{files.source, files.header};
    };
    if (!chooseFile(settings, chosen))
      throw RunFailure(S_FALSE, "the save dialog was cancelled");
    if (!utf16ToNarrow(chosen.c_str(), path))
      failUnrepresentable("output path", chosen.c_str());
    dialogUsed = true;
  }

  OutputFilePaths files = outputFilePaths(path);
  out.sourcePath = std::move(files.source);
  out.headerPath = std::move(files.header);

  // The host remembers the chosen path as the user gave it, without the
  // extension added here.
  if (dialogUsed) {
    ComPtr<IhbwGenericGenerateCodeOptions5> storePath;
    if (queryOptions(*options, IID_IhbwGenerateCodeOptionsStorePath, storePath)) {
      std::u16string widePath;
      narrowToUtf16(path, widePath);
      storePath->SetOutputPath(widePath.c_str());
    }
  }
}

// "out/task" gives "out/task.c" and "out/task.h"; "task.c" stays and pairs with "task.h". The
// comparison is case-sensitive, so "task.C" becomes "task.C.c". The size test keeps size() - 2
// from wrapping round.
OutputFilePaths outputFilePaths(const std::string& outputPath) {
  OutputFilePaths files;
  files.source = outputPath;
  if (outputPath.size() < 2 || outputPath.compare(outputPath.size() - 2, 2, ".c") != 0)
    files.source += ".c";
  // The source ends in ".c" by now, so cutting two characters removes exactly the extension.
  files.header = files.source.substr(0, files.source.size() - 2) + ".h";
  return files;
}

void resolveOptions(IUnknown* options, GenerationOptions& out) {
  resolveOptions(options, out, [](const SaveDialogSettings& settings, std::u16string& path) {
    return chooseSaveFile(settings, path);
  });
}

}  // namespace CCodeGenerator
