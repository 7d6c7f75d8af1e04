// The save-file dialog that asks the user where generated code goes.
#pragma once

#include <string>

namespace CCodeGenerator {

struct SaveDialogSettings {
  std::u16string title = u"Save File As";
  std::u16string defaultExtension = u"c";
  std::u16string initialFileName = u"GeneratedCode.c";
  std::u16string filter = u"C Source Files (*.c)|*.c|All Files|*.*||";
};

// Shows the dialog; true with the chosen full path when the user confirms.
bool chooseSaveFile(const SaveDialogSettings& settings, std::u16string& path);

}  // namespace CCodeGenerator
