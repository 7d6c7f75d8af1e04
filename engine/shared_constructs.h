// The constructs the used template functions reach, in the order they are
// written.
#pragma once

#include <string>
#include <vector>

#include "model/template.h"

namespace CCodeGenerator {

void collectSharedConstructs(const Template& templateFile,
                             const std::vector<const TemplateFunction*>& roots,
                             std::vector<const CodeConstruct*>& functions,
                             std::vector<const CodeConstruct*>& others);

// Orders constructs by the line and column of their first token.
void sortBySourcePosition(std::vector<const CodeConstruct*>& constructs);

}  // namespace CCodeGenerator
