#include "host/commands/json_document.h"

namespace OrvekHost {

std::string jsonDocumentText(const nlohmann::ordered_json& document) {
  std::string text = document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  text += '\n';
  return text;
}

}  // namespace OrvekHost
