// Documents of docs/ built into the program, read from the files when the
// build is configured, so that what the program shows is the text of the
// documents: the template language's reference, whose directive tables the
// language server shows on hover, and the task files' schema, which
// `schema` prints.
#pragma once

#include <string_view>

namespace OrvekHost {

std::string_view templateLanguageDocument();  // docs/template-language.md
std::string_view taskSchemaDocument();        // docs/task.schema.json

}  // namespace OrvekHost
