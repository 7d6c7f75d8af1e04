// The texts of a task that reach the generated code or the names of files
// as they are, checked before the module sees them: the generated function's
// name must be a name of C, and no text may hold a character that the
// locale's character set cannot represent, which the module's conversion
// would make '?' without a word.
#pragma once

#include <string>

#include "frontend/diagnostic_record.h"

namespace OrvekHost {

class TaskFile;

// Adds an error record at the JSON place of each text of `task` that cannot
// go on as it is, in the order of the file: `functionName` when it is not a
// C identifier or is a keyword of C or C++ (functionNameProblem), and each
// name, path, string value and the preamble that the current LC_CTYPE
// locale cannot represent.  The task's `output` is looked at only when
// `outputUsed` (no -o was given).
void checkTaskTexts(const TaskFile& task, const std::string& taskFileName, bool outputUsed,
                    CCodeGenerator::DiagnosticCollector& out);

// Why a path of the command line (an argument, 8-bit text of the locale)
// cannot be handed on: it holds bytes that form no character of the
// locale's character set, which would become '?'; "" when it can.
std::string commandLinePathProblem(const std::string& path);

}  // namespace OrvekHost
