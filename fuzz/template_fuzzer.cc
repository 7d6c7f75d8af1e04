// Template bytes through the parse, the check report, the warnings and the
// dump: nothing may crash, leak or hang, whatever the bytes.
#include <cstddef>
#include <cstdint>
#include <sstream>

#include "frontend/parse_dump.h"
#include "frontend/template_check.h"
#include "fuzz/fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const orvek_fuzz::ScratchFile file(".c");
  file.write(data, size);
  // The check's records and warnings, the module's report and its dump.
  const CCodeGenerator::TemplateCheckResult result = CCodeGenerator::checkTemplateFile(file.path());
  std::ostringstream report;
  CCodeGenerator::parseFileAndReport(file.path(), report);
  if (result.ok) {
    std::ostringstream dump;
    CCodeGenerator::parseFileAndDisplayResults(file.path(), dump);
  }
  return 0;
}
