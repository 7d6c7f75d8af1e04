#include "host/lsp/lsp_transport.h"

#include <charconv>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/text/ascii.h"

namespace OrvekHost {

std::optional<nlohmann::json> readMessage(std::istream& in) {
  std::optional<size_t> length;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (line.empty()) {
      if (!length)
        return std::nullopt;
      std::string body(*length, '\0');
      if (!in.read(body.data(), static_cast<std::streamsize>(body.size())))
        return std::nullopt;
      return nlohmann::json::parse(body);
    }
    const size_t colon = line.find(':');
    if (colon != std::string::npos &&
        CCodeGenerator::equalsIgnoringAsciiCase(line.substr(0, colon), "Content-Length")) {
      std::string_view value = std::string_view(line).substr(colon + 1);
      while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
      while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
        value.remove_suffix(1);
      size_t parsed = 0;
      const std::from_chars_result result =
          std::from_chars(value.data(), value.data() + value.size(), parsed);
      if (result.ec != std::errc() || result.ptr != value.data() + value.size())
        return std::nullopt;
      length = parsed;
    }
  }
  return std::nullopt;
}

void writeMessage(std::ostream& out, const nlohmann::json& message) {
  const std::string body = message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  out << "Content-Length: " << body.size() << "\r\n\r\n" << body;
  out.flush();
}

}  // namespace OrvekHost
