// JSON documents as the program prints them: indented by two blanks and
// ended by a line feed.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace OrvekHost {

// The text of `document`.  Template files are 8-bit text that need not be
// UTF-8: a byte that is not part of a UTF-8 character becomes U+FFFD, so
// that the document is always valid JSON.
std::string jsonDocumentText(const nlohmann::ordered_json& document);

}  // namespace OrvekHost
