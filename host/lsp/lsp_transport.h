// The Language Server Protocol's base protocol: each message is a header
// part ("Content-Length: N", other fields ignored) and a blank line, then N
// bytes of JSON.
#pragma once

#include <nlohmann/json.hpp>

#include <iosfwd>
#include <optional>

namespace OrvekHost {

// The next message of `in`; nothing at the end of the input or when a
// header part has no length.  A body that is not JSON is a parse error
// object (nlohmann::json::parse_error) thrown to the caller.
std::optional<nlohmann::json> readMessage(std::istream& in);

// Writes `message` with its header and flushes.
void writeMessage(std::ostream& out, const nlohmann::json& message);

}  // namespace OrvekHost
