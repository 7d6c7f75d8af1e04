// A whole generation in memory, through a code target, of a fuzzed template
// whose template functions each become one step without values.  A run may
// fail with a status or the template's exception; it may not crash, leak or
// hang.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "frontend/parse_template.h"
#include "plugin/generate_code.h"
#include "plugin/test_host.h"
#include "fuzz/fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const orvek_fuzz::ScratchFile file(".c");
  file.write(data, size);
  std::vector<std::string> functions;
  try {
    CCodeGenerator::CCodeGenErrorManager errors;
    const std::unique_ptr<const CCodeGenerator::Template> parsed =
        CCodeGenerator::parseTemplate(file.path(), errors);
    if (parsed == nullptr)
      return 0;  // the template has errors: nothing to generate
    for (const CCodeGenerator::TemplateFunction* function : parsed->templateFunctions())
      functions.push_back(function->getName());
  } catch (const std::exception&) {
    return 0;
  }
  orvek_testing::TestRequest request;
  for (const std::string& name : functions)
    request.steps.push_back({file.path(), name, {}, {}});
  orvek_testing::TestCodeTarget target;
  try {
    CCodeGenerator::generateCode(request.build(), target.unknown());
  } catch (const std::exception&) {
  }
  return 0;
}
