/*
 * Builds the inside of a C literal in one pass, picking the form of each byte from its value and,
 * for question marks, the byte before it.
 */
#include "platform/text/c_escape.h"

#include <cstdio>

namespace CCodeGenerator {

void appendCEscaped(std::string_view text, QuestionMarks questionMarks, std::string& out) {
  char previous = '\0';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\' || c == '"') {
      out += '\\';
      out += c;
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (byte < 32 || byte == 127) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\%03o", byte);
      out += escape;
    } else if (c == '?' && previous == '?' && questionMarks == QuestionMarks::noTrigraphs) {
      out += "\\?";
    } else {
      out += c;
    }
    previous = c;
  }
}

}  // namespace CCodeGenerator
