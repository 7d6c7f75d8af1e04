#include "frontend/diagnostic_record.h"

namespace CCodeGenerator {

const char* severityName(Severity severity) {
  switch (severity) {
    case Severity::kError:
      return "error";
    case Severity::kNote:
      return "note";
    case Severity::kWarning:
      return "warning";
  }
  return "error";
}

}  // namespace CCodeGenerator
