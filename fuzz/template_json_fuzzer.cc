// Template bytes through the JSON forms of check and dump, the gcc form of
// check and the schema command's task schema for the template, as the
// program writes them: every record and every construct must make a valid
// document, whatever the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "frontend/template_check.h"
#include "fuzz/fuzz_file.h"
#include "host/check/diagnostic_format.h"
#include "host/check/diagnostics_json.h"
#include "host/commands/dump_json.h"
#include "host/commands/json_document.h"
#include "host/commands/task_schema.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const orvek_fuzz::ScratchFile file(".c");
  file.write(data, size);
  const CCodeGenerator::CheckedTemplate checked = CCodeGenerator::checkTemplate(file.path());
  const std::string records =
      OrvekHost::jsonDocumentText(OrvekHost::diagnosticsJson(file.path(), checked.check));
  const std::string dump = OrvekHost::dumpJsonText(file.path(), checked);
  const std::string gcc = OrvekHost::formatGccCheckReport(file.path(), checked.check);
  static_cast<void>(gcc);
  // The schema command's task schema for the template.
  const std::string schema =
      checked.parsed != nullptr
          ? OrvekHost::jsonDocumentText(OrvekHost::taskSchemaFor(*checked.parsed, file.path()))
          : OrvekHost::jsonDocumentText(OrvekHost::taskSchema());
  // What the program prints is JSON that a reader takes back.
  if (!nlohmann::json::accept(records) || !nlohmann::json::accept(dump) ||
      !nlohmann::json::accept(schema))
    std::abort();
  return 0;
}
