// Settles the task name, function name, preamble and output paths of one run
// from the host's options object.
#pragma once

#include <functional>
#include <string>

#include "platform/com.h"
#include "platform/save_dialog.h"
#include "plugin/host_interfaces.h"

namespace CCodeGenerator {

struct GenerationOptions {
  IOrvekCodeTarget* codeTarget = nullptr;  // one reference, owned by the run
  std::string taskName;
  std::string functionName;
  std::string filePreamble;
  std::string sourcePath;  // empty with a code target
  std::string headerPath;
};

// The files written for an output path: the path itself when it ends in
// exactly ".c" (only lower case counts: "X.C" gives "X.C.c"), otherwise the
// path with ".c" added; the header is the source with ".c" made ".h".  The
// program names the same files in its messages, its dependency file and its
// check mode.
struct OutputFilePaths {
  std::string source;
  std::string header;
};
OutputFilePaths outputFilePaths(const std::string& outputPath);

// Raises RunFailure: E_FAIL for unusable options, S_FALSE when the user
// cancels the save dialog.
void resolveOptions(IUnknown* options, GenerationOptions& out);

// Shows a save dialog: true with the chosen path when the user confirms.
using SaveFileChooser = std::function<bool(const SaveDialogSettings&, std::u16string& path)>;

// The same with the dialog given, for hosts and tests that answer it
// themselves.
void resolveOptions(IUnknown* options, GenerationOptions& out, const SaveFileChooser& chooseFile);

}  // namespace CCodeGenerator
