// The task as the code generator sees it: the typed task that the program
// reads, whose names and template paths are the file's UTF-8 texts, with the
// names made the generator's C identifiers and the paths 8-bit file names,
// each as the module makes them of the UTF-16 texts it is handed
// (CCodeGenerator::NameConversion).  The task check plans this view, so that
// it finds what the module would find.
#pragma once

#include <optional>

#include "engine/task.h"
#include "model/name_conversion.h"

namespace OrvekHost {

// The records are those of `task`, at the same positions and with the same
// NameIds; each distinct text is converted once.  Two texts may become the
// same identifier and keep their own NameIds: the engine compares names by
// their text.  The values are the task's, read in place.
CCodeGenerator::Task generatorView(const CCodeGenerator::Task& task,
                                   const CCodeGenerator::NameConversion& names);

// The same view without a copy of the records when the conversion changes
// no name and no path, as in most tasks: then the view is `task` itself.
// `task` must outlive it.
class GeneratorView {
 public:
  GeneratorView(const CCodeGenerator::Task& task, const CCodeGenerator::NameConversion& names);

  const CCodeGenerator::Task& task() const { return converted_ ? *converted_ : original_; }

 private:
  const CCodeGenerator::Task& original_;
  std::optional<CCodeGenerator::Task> converted_;
};

}  // namespace OrvekHost
