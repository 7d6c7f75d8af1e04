// The save-file dialog that asks the user where generated code goes.
//
// There is no window system here: the dialog asks on the controlling terminal.
// It shows the title and proposes the initial file name; an empty answer takes
// the proposal, a name without an extension gets the default extension, and
// an existing file is replaced only when the user agrees (every file the
// path will write, when the caller says which).  End of input, a
// refusal or no terminal at all cancel the dialog.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace CCodeGenerator {

struct SaveDialogSettings {
  std::u16string title = u"Save File As";
  std::u16string defaultExtension = u"c";
  std::u16string initialFileName = u"GeneratedCode.c";
  std::u16string filter = u"C Source Files (*.c)|*.c|All Files|*.*||";
  // The files that a chosen full path makes the caller write; those of them
  // that exist are what the user is asked to replace.  Without it, the chosen
  // path itself.
  std::function<std::vector<std::string>(const std::string& chosen)> filesWritten;
};

// Shows the dialog; true with the chosen full path when the user confirms.
bool chooseSaveFile(const SaveDialogSettings& settings, std::u16string& path);

// The same on the terminal device at `terminalPath` (the controlling terminal
// is "/dev/tty"); a device that cannot be opened cancels.
bool chooseSaveFileOnTerminal(const SaveDialogSettings& settings, const std::string& terminalPath,
                              std::u16string& path);

// The same, reading the answers from `answers` and writing the prompts to
// `prompts`.
bool chooseSaveFile(const SaveDialogSettings& settings, std::u16string& path, std::istream& answers,
                    std::ostream& prompts);

}  // namespace CCodeGenerator
