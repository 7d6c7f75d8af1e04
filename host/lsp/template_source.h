// The templates that task documents name, as the editor holds them when
// they are open and as the files are otherwise.
#pragma once

#include <memory>
#include <string>

#include "frontend/error_manager.h"
#include "host/lsp/text_document.h"
#include "model/template.h"

namespace OrvekHost {

// A template that parsed and the text it was parsed from, which places in
// it are positions of.
struct LoadedTemplate {
  const CCodeGenerator::Template* parsed = nullptr;
  const TextDocument* text = nullptr;
};

class TemplateSource {
 public:
  virtual ~TemplateSource() = default;
  // The template at `path`; one whose `parsed` is null when it cannot be
  // read or has never parsed.
  virtual LoadedTemplate load(const std::string& path) = 0;
  // A parse of the template at `path` for the task check, its diagnostics
  // in `sink`: of the editor's text when it holds the file.
  virtual std::unique_ptr<const CCodeGenerator::Template> parse(
      const std::string& path, CCodeGenerator::CCodeGenErrorManager& sink) = 0;
};

}  // namespace OrvekHost
