#include "frontend/parse_template.h"

#include "frontend/parser.h"

namespace CCodeGenerator {

std::unique_ptr<const Template> parseTemplate(const std::string& path, CCodeGenErrorManager& sink) {
  try {
    // A file that cannot be read fails here, in the constructor.
    Parser parser(path, sink);
    return parser.parse();
  } catch (const CCodeGenException&) {
    // The sink has recorded what the exception reports.
    return nullptr;
  }
}

std::unique_ptr<const Template> parseTemplateText(const std::string& path, std::string_view text,
                                                  CCodeGenErrorManager& sink) {
  try {
    Parser parser(path, text, sink);
    return parser.parse();
  } catch (const CCodeGenException&) {
    return nullptr;
  }
}

}  // namespace CCodeGenerator
