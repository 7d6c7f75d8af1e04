// Lookup-table bytes through reading and look-ups.  The looked-up section and
// tag come from the input's first line, so that found and missing entries
// both happen.  Only the first of several same-named sections is searched:
// that is the rule, not a finding.
#include <cstddef>
#include <cstdint>
#include <string>

#include "model/lookup_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  CCodeGenerator::LookupTable table;
  table.readText(bytes);
  const std::string firstLine = bytes.substr(0, bytes.find('\n'));
  const size_t space = firstLine.find(' ');
  const std::string section = firstLine.substr(0, space);
  const std::string tag = space == std::string::npos ? "" : firstLine.substr(space + 1);
  std::string value;
  table.findValue(section, tag, value);
  table.findValue("Mode", "1", value);
  table.findValue(tag, section, value);
  return 0;
}
