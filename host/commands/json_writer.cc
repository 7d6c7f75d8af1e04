#include "host/commands/json_writer.h"

#include <charconv>

namespace OrvekHost {
namespace {

// The buffer is handed to the stream once it holds this much.
constexpr size_t kBufferSize = size_t{1} << 16;

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Bytes copied as they are: printable ASCII other than the quote and the
// backslash.
constexpr bool isPlain(unsigned char c) {
  return c >= 0x20 && c < 0x80 && c != '"' && c != '\\';
}

// The length of the well-formed UTF-8 character that starts at text[at], a
// byte of 0x80 or more; 0 if there is none, and then `skipped` is how many
// bytes one U+FFFD stands for: the lead byte alone if it cannot start a
// character, else the start of a character that a wrong byte or the end of
// the text cuts short (the wrong byte is read again as a new start).
size_t utf8Length(std::string_view text, size_t at, size_t& skipped) {
  const auto byte = [&text](size_t index) { return static_cast<unsigned char>(text[index]); };
  const unsigned char lead = byte(at);
  size_t continuation = 0;
  unsigned char low = 0x80;  // the range of the byte after the lead
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    continuation = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    continuation = 2;
    low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong form
    high = lead == 0xED ? 0x9F : 0xBF;  // no surrogate
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    continuation = 3;
    low = lead == 0xF0 ? 0x90 : 0x80;   // no overlong form
    high = lead == 0xF4 ? 0x8F : 0xBF;  // nothing above U+10FFFF
  } else {
    skipped = 1;
    return 0;
  }
  for (size_t k = 1; k <= continuation; ++k) {
    if (at + k >= text.size() || byte(at + k) < low || byte(at + k) > high) {
      skipped = k;
      return 0;
    }
    low = 0x80;
    high = 0xBF;
  }
  return continuation + 1;
}

}  // namespace

JsonWriter::JsonWriter(std::ostream& out) : out_(out) {
  buffer_.reserve(kBufferSize + 4096);
}

void JsonWriter::newLine(size_t depth) {
  buffer_ += '\n';
  buffer_.append(2 * depth, ' ');
}

void JsonWriter::startValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (nonEmpty_.empty())
    return;
  if (nonEmpty_.back())
    buffer_ += ',';
  nonEmpty_.back() = true;
  newLine(nonEmpty_.size());
}

void JsonWriter::open(char bracket) {
  startValue();
  buffer_ += bracket;
  nonEmpty_.push_back(false);
}

void JsonWriter::close(char bracket) {
  const bool nonEmpty = nonEmpty_.back();
  nonEmpty_.pop_back();
  if (nonEmpty)
    newLine(nonEmpty_.size());
  buffer_ += bracket;
  flushIfFull();
}

void JsonWriter::beginObject() {
  open('{');
}
void JsonWriter::endObject() {
  close('}');
}
void JsonWriter::beginArray() {
  open('[');
}
void JsonWriter::endArray() {
  close(']');
}

void JsonWriter::key(std::string_view name) {
  startValue();
  appendEscaped(name);
  buffer_ += ": ";
  afterKey_ = true;
}

void JsonWriter::string(std::string_view text) {
  startValue();
  appendEscaped(text);
  flushIfFull();
}

void JsonWriter::boolean(bool value) {
  startValue();
  buffer_ += value ? "true" : "false";
}

void JsonWriter::integer(int64_t value) {
  startValue();
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  buffer_.append(digits, result.ptr);
}

void JsonWriter::null() {
  startValue();
  buffer_ += "null";
}

void JsonWriter::value(const nlohmann::ordered_json& tree) {
  switch (tree.type()) {
    case nlohmann::ordered_json::value_t::object:
      beginObject();
      for (const auto& [name, member] : tree.items()) {
        key(name);
        value(member);
      }
      endObject();
      return;
    case nlohmann::ordered_json::value_t::array:
      beginArray();
      for (const nlohmann::ordered_json& element : tree) {
        value(element);
      }
      endArray();
      return;
    case nlohmann::ordered_json::value_t::string:
      string(tree.get_ref<const std::string&>());
      return;
    default:
      // Numbers, literals and null: the tree's own text.
      startValue();
      buffer_ += tree.dump();
      return;
  }
}

void JsonWriter::finish() {
  buffer_ += '\n';
  out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  buffer_.clear();
  out_.flush();
}

void JsonWriter::flushIfFull() {
  if (buffer_.size() < kBufferSize)
    return;
  out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  buffer_.clear();
}

void JsonWriter::appendEscaped(std::string_view text) {
  buffer_ += '"';
  size_t at = 0;
  while (at < text.size()) {
    size_t plainEnd = at;
    while (plainEnd < text.size() && isPlain(static_cast<unsigned char>(text[plainEnd])))
      ++plainEnd;
    buffer_.append(text.data() + at, plainEnd - at);
    at = plainEnd;
    if (at == text.size())
      break;
    const auto c = static_cast<unsigned char>(text[at]);
    if (c >= 0x80) {
      size_t skipped = 0;
      const size_t length = utf8Length(text, at, skipped);
      if (length > 0) {
        buffer_.append(text.data() + at, length);
        at += length;
      } else {
        buffer_ += kReplacement;
        at += skipped;
      }
      continue;
    }
    ++at;
    switch (c) {
      case '"':
        buffer_ += "\\\"";
        break;
      case '\\':
        buffer_ += "\\\\";
        break;
      case '\b':
        buffer_ += "\\b";
        break;
      case '\f':
        buffer_ += "\\f";
        break;
      case '\n':
        buffer_ += "\\n";
        break;
      case '\r':
        buffer_ += "\\r";
        break;
      case '\t':
        buffer_ += "\\t";
        break;
      default: {
        constexpr char kHex[] = "0123456789abcdef";
        buffer_ += "\\u00";
        buffer_ += kHex[c >> 4];
        buffer_ += kHex[c & 0xF];
        break;
      }
    }
  }
  buffer_ += '"';
}

}  // namespace OrvekHost
