#include "host/task/json_text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

#include "platform/text/shortened.h"

namespace OrvekHost {
namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// The nearest double, as strtod gives it: a number too small for a double
// is 0 or subnormal; one too large is infinite.
double nearestDouble(std::string_view text) {
  double value = 0;
  const std::from_chars_result result =
      std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec == std::errc()) {
    return value;
  }
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
  const std::string terminated(text);
  return strtod_l(terminated.c_str(), nullptr, cLocale);
}

// A number as the slow parser below types it: an integer that fits in 64
// bits is one (unsigned unless it starts with a minus), anything else real.
JsonValue parseNumber(std::string_view text, bool integer) {
  JsonValue number;
  number.text = text;
  const char* const end = text.data() + text.size();
  if (integer && text[0] != '-') {
    if (std::from_chars(text.data(), end, number.unsignedValue).ec == std::errc()) {
      number.kind = JsonValue::Kind::unsignedInteger;
      return number;
    }
  } else if (integer) {
    if (std::from_chars(text.data(), end, number.signedValue).ec == std::errc()) {
      number.kind = JsonValue::Kind::signedInteger;
      return number;
    }
  }
  number.kind = JsonValue::Kind::real;
  number.realValue = nearestDouble(text);
  if (!std::isfinite(number.realValue))
    throw JsonTextInvalid{};  // the slow parser calls it an overflow
  return number;
}

// ---------------------------------------------------------------------------
// The slow parse: the JSON library's own messages for text that is not JSON,
// and the places of members given twice and of nesting too deep.

// The parser's own message without its code and position prefix.
std::string plainParserMessage(const std::string& what) {
  std::string message = what;
  if (!message.empty() && message[0] == '[') {
    const size_t end = message.find("] ");
    if (end != std::string::npos)
      message.erase(0, end + 2);
  }
  if (message.rfind("parse error", 0) == 0) {
    const size_t colon = message.find(": ");
    if (colon != std::string::npos)
      message.erase(0, colon + 2);
  }
  // What the parser quotes of the text, last in its message ("last read:
  // '...'"), may be any length: it shows its start.
  const size_t open = message.find('\'');
  const size_t close = message.rfind('\'');
  if (open < close && close - open - 1 > CCodeGenerator::kEchoLimit) {
    message = message.substr(0, open + 1) +
              CCodeGenerator::shortenedForMessage(
                  std::string_view(message).substr(open + 1, close - open - 1)) +
              message.substr(close);
  }
  return message;
}

class TextCheck final : public nlohmann::json_sax<nlohmann::json> {
 public:
  TextCheck(std::string_view text, const std::string& fileName)
      : text_(text), fileName_(fileName) {}

  const std::optional<TaskFileError>& problem() const { return problem_; }
  const std::string& rootKind() const { return rootKind_; }

  bool null() override { return value("null"); }
  bool boolean(bool) override { return value("a boolean"); }
  bool number_integer(number_integer_t) override { return value("an integer"); }
  bool number_unsigned(number_unsigned_t) override { return value("an integer"); }
  bool number_float(number_float_t, const string_t&) override { return value("a number"); }
  bool string(string_t&) override { return value("a string"); }
  bool binary(binary_t&) override { return false; }  // JSON text has no binary values
  bool start_object(std::size_t) override { return open(false, "an object"); }
  bool key(string_t& key) override {
    Frame& frame = frames_.back();
    if (!frame.keys.insert(key).second) {
      problem_ = TaskFileError::atPath(fileName_, memberPath(frame.path, key), "given twice");
      return false;
    }
    frame.key = key;
    return true;
  }
  bool end_object() override {
    frames_.pop_back();
    return true;
  }
  bool start_array(std::size_t) override { return open(true, "an array"); }
  bool end_array() override {
    frames_.pop_back();
    return true;
  }
  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception& error) override {
    // `position` counts the characters read, the offending one included.
    const size_t offset = std::min(position > 0 ? position - 1 : 0, text_.size());
    problem_ = TaskFileError::atText(text_, offset, fileName_, plainParserMessage(error.what()));
    return false;
  }

 private:
  struct Frame {
    bool isArray;
    std::string path;
    size_t count = 0;  // elements so far, for arrays
    std::string key;   // the member being read, for objects
    std::unordered_set<std::string> keys;
  };

  std::string nextPath() const {
    if (frames_.empty())
      return "";
    const Frame& frame = frames_.back();
    return frame.isArray ? elementPath(frame.path, frame.count) : memberPath(frame.path, frame.key);
  }

  bool value(const char* kind) {
    if (frames_.empty()) {
      rootKind_ = kind;
    } else if (frames_.back().isArray) {
      ++frames_.back().count;
    }
    return true;
  }

  bool open(bool isArray, const char* kind) {
    std::string path = nextPath();
    if (frames_.size() >= kMaxJsonNesting) {
      problem_ = TaskFileError::atPath(
          fileName_, path, "nested more than " + std::to_string(kMaxJsonNesting) + " levels deep");
      return false;
    }
    value(kind);
    frames_.push_back(Frame{isArray, std::move(path), 0, "", {}});
    return true;
  }

  std::string_view text_;
  const std::string& fileName_;
  std::vector<Frame> frames_;
  std::optional<TaskFileError> problem_;
  std::string rootKind_;
};

}  // namespace

// ---------------------------------------------------------------------------

namespace {

bool isHexDigit(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

unsigned hexValue(char c) {
  if (isDigit(c))
    return static_cast<unsigned>(c - '0');
  return static_cast<unsigned>((c | 0x20) - 'a' + 10);
}

// The code unit of the four hex digits after "\u" at `escape`.
unsigned codeUnitAt(const char* escape) {
  unsigned unit = 0;
  for (size_t i = 2; i < 6; ++i) {
    if (!isHexDigit(escape[i]))
      throw JsonTextInvalid{};
    unit = unit << 4 | hexValue(escape[i]);
  }
  return unit;
}

// The character of the escape at `escape` (its backslash), and its end: a
// pair of \u escapes for a character beyond the first plane, a high
// surrogate never without the low one after it nor a low one alone.
const char* passEscape(const char* escape, char32_t& character) {
  switch (escape[1]) {
    case '"':
    case '\\':
    case '/':
      character = static_cast<unsigned char>(escape[1]);
      return escape + 2;
    case 'b':
      character = '\b';
      return escape + 2;
    case 'f':
      character = '\f';
      return escape + 2;
    case 'n':
      character = '\n';
      return escape + 2;
    case 'r':
      character = '\r';
      return escape + 2;
    case 't':
      character = '\t';
      return escape + 2;
    case 'u':
      break;
    default:
      throw JsonTextInvalid{};
  }
  const unsigned unit = codeUnitAt(escape);
  if (unit >= 0xDC00 && unit <= 0xDFFF)
    throw JsonTextInvalid{};
  if (unit < 0xD800 || unit > 0xDBFF) {
    character = unit;
    return escape + 6;
  }
  if (escape[6] != '\\' || escape[7] != 'u')
    throw JsonTextInvalid{};
  const unsigned low = codeUnitAt(escape + 6);
  if (low < 0xDC00 || low > 0xDFFF)
    throw JsonTextInvalid{};
  character = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
  return escape + 12;
}

bool isContinuation(char c, unsigned char low = 0x80, unsigned char high = 0xBF) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= low && byte <= high;
}

// The end of the well-formed UTF-8 character of more than one byte at
// `character`: no overlong form, no surrogate, nothing beyond U+10FFFF.
const char* passCharacter(const char* character) {
  const auto lead = static_cast<unsigned char>(character[0]);
  if (lead >= 0xC2 && lead <= 0xDF) {
    if (isContinuation(character[1]))
      return character + 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
    const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
    if (isContinuation(character[1], low, high) && isContinuation(character[2]))
      return character + 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
    if (isContinuation(character[1], low, high) && isContinuation(character[2]) &&
        isContinuation(character[3]))
      return character + 4;
  }
  throw JsonTextInvalid{};
}

char* appendUtf8(char32_t character, char* out) {
  if (character < 0x80) {
    *out++ = static_cast<char>(character);
  } else if (character < 0x800) {
    *out++ = static_cast<char>(0xC0 | character >> 6);
    *out++ = static_cast<char>(0x80 | (character & 0x3F));
  } else if (character < 0x10000) {
    *out++ = static_cast<char>(0xE0 | character >> 12);
    *out++ = static_cast<char>(0x80 | (character >> 6 & 0x3F));
    *out++ = static_cast<char>(0x80 | (character & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | character >> 18);
    *out++ = static_cast<char>(0x80 | (character >> 12 & 0x3F));
    *out++ = static_cast<char>(0x80 | (character >> 6 & 0x3F));
    *out++ = static_cast<char>(0x80 | (character & 0x3F));
  }
  return out;
}

bool literalAt(const char* at, std::string_view literal) {
  return std::memcmp(at, literal.data(), literal.size()) == 0;
}

}  // namespace

std::string_view JsonCursor::stringWithEscapes(const char* start, bool* escaped) {
  // First the string is checked and its end found; then, only if it has
  // escapes, its characters are written out.  An escape never writes more
  // bytes than it takes.
  bool hasEscapes = false;
  const char* end = start;
  for (;;) {
    const auto byte = static_cast<unsigned char>(*end);
    if (byte == '"')
      break;
    if (byte < 0x20)
      throw JsonTextInvalid{};  // a control character, or the end of the text
    if (byte == '\\') {
      char32_t character = 0;
      end = passEscape(end, character);
      hasEscapes = true;
    } else if (byte >= 0x80) {
      end = passCharacter(end);
    } else {
      ++end;
    }
  }
  at_ = end + 1;
  passSpace();
  if (!hasEscapes)
    return std::string_view(start, static_cast<size_t>(end - start));
  if (escaped != nullptr)
    *escaped = true;
  char* const text =
      static_cast<char*>(unescaped_.allocateBytes(static_cast<size_t>(end - start), 1));
  char* out = text;
  for (const char* in = start; in != end;) {
    if (*in != '\\') {
      *out++ = *in++;
      continue;
    }
    char32_t character = 0;
    in = passEscape(in, character);
    out = appendUtf8(character, out);
  }
  return std::string_view(text, static_cast<size_t>(out - text));
}

JsonNumberText JsonCursor::number() {
  const char* const start = at_;
  const char* end = start;
  const auto digits = [&end] {
    const char* const first = end;
    while (isDigit(*end)) {
      ++end;
    }
    return end != first;
  };
  if (*end == '-')
    ++end;
  if (*end == '0') {
    ++end;
  } else if (!digits()) {
    throw JsonTextInvalid{};
  }
  bool integer = true;
  if (*end == '.') {
    integer = false;
    ++end;
    if (!digits())
      throw JsonTextInvalid{};
  }
  if (*end == 'e' || *end == 'E') {
    integer = false;
    ++end;
    if (*end == '+' || *end == '-')
      ++end;
    if (!digits())
      throw JsonTextInvalid{};
  }
  at_ = end;
  passSpace();
  return JsonNumberText{std::string_view(start, static_cast<size_t>(end - start)), integer};
}

bool JsonCursor::boolean() {
  if (literalAt(at_, "true")) {
    at_ += 4;
    passSpace();
    return true;
  }
  if (!literalAt(at_, "false"))
    throw JsonTextInvalid{};
  at_ += 5;
  passSpace();
  return false;
}

void JsonCursor::null() {
  if (!literalAt(at_, "null"))
    throw JsonTextInvalid{};
  at_ += 4;
  passSpace();
}

bool smallSigned(const JsonNumberText& number, int32_t& out) {
  std::string_view digits = number.text;
  const bool negative = digits[0] == '-';
  if (negative)
    digits.remove_prefix(1);
  if (!number.integer || digits.size() > 10)
    return false;
  int64_t value = 0;
  for (const char digit : digits) {
    value = value * 10 + (digit - '0');
  }
  if (negative)
    value = -value;
  if (value < INT32_MIN || value > INT32_MAX)
    return false;
  out = static_cast<int32_t>(value);
  return true;
}

// The nearest double of a real number written with at most fifteen digits
// and no exponent, such as "-0.25", computed exactly: the digits and the
// power of ten are both doubles without rounding, so their quotient is
// rounded once, to the nearest.  False for any other text.
bool shortDecimal(std::string_view text, double& out) {
  static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  size_t i = text[0] == '-' ? 1 : 0;
  uint64_t digits = 0;
  size_t count = 0;
  size_t fraction = 0;
  bool inFraction = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.') {
      inFraction = true;
      continue;
    }
    if (c < '0' || c > '9' || ++count > 15)
      return false;
    digits = digits * 10 + static_cast<uint64_t>(c - '0');
    fraction += inFraction ? 1 : 0;
  }
  const double value = static_cast<double>(digits) / kPowersOfTen[fraction];
  out = text[0] == '-' ? -value : value;
  return true;
}

double realOf(const JsonNumberText& number) {
  double value = 0;
  if (shortDecimal(number.text, value))
    return value;
  value = nearestDouble(number.text);
  if (!std::isfinite(value))
    throw JsonTextInvalid{};  // the slow parser calls it an overflow
  return value;
}

JsonValue numberValue(const JsonNumberText& number) {
  return parseNumber(number.text, number.integer);
}

bool smallUnsigned(const JsonNumberText& number, uint64_t high, uint64_t& out) {
  const std::string_view text = number.text;
  if (!number.integer || text[0] == '-' || text.size() > 19)
    return false;
  uint64_t value = 0;
  for (const char digit : text) {
    value = value * 10 + static_cast<uint64_t>(digit - '0');
  }
  if (value > high)
    return false;
  out = value;
  return true;
}

JsonValue valueOf(JsonCursor& value, size_t depth) {
  JsonValue result;
  switch (value.kind()) {
    case JsonKind::object:
      result.kind = JsonValue::Kind::object;
      forEachMember(value, depth, [&](std::string_view name, JsonCursor& member) {
        result.members.push_back({std::string(name), valueOf(member, depth + 1)});
      });
      break;
    case JsonKind::array:
      result.kind = JsonValue::Kind::array;
      forEachElement(value, depth, [&](size_t, JsonCursor& element) {
        result.elements.push_back(valueOf(element, depth + 1));
      });
      break;
    case JsonKind::string:
      result.kind = JsonValue::Kind::string;
      result.text = value.string();
      break;
    case JsonKind::number:
      result = numberValue(value.number());
      break;
    case JsonKind::boolean:
      result.kind = JsonValue::Kind::boolean;
      result.boolean = value.boolean();
      break;
    case JsonKind::null:
      value.null();
      break;
  }
  return result;
}

void skipValue(JsonCursor& value, size_t depth) {
  switch (value.kind()) {
    case JsonKind::object:
      forEachMember(value, depth,
                    [&](std::string_view, JsonCursor& member) { skipValue(member, depth + 1); });
      break;
    case JsonKind::array:
      forEachElement(value, depth,
                     [&](size_t, JsonCursor& element) { skipValue(element, depth + 1); });
      break;
    case JsonKind::string:
      value.string();
      break;
    case JsonKind::number:
      numberValue(value.number());  // refuses a number too large for a double
      break;
    case JsonKind::boolean:
      value.boolean();
      break;
    case JsonKind::null:
      value.null();
      break;
  }
}

void MemberNames::addToMany(std::string_view name) {
  if (!many_)
    many_ = std::make_unique<std::unordered_set<std::string_view>>(few_, few_ + kFew);
  if (!many_->insert(name).second)
    throw JsonTextInvalid{};
}

std::optional<TaskFileError> jsonTextProblem(std::string_view text, const std::string& fileName,
                                             std::string* rootKind) {
  TextCheck check(text, fileName);
  nlohmann::json::sax_parse(text.begin(), text.end(), &check);
  if (rootKind != nullptr)
    *rootKind = check.rootKind();
  return check.problem();
}

TaskFileError TaskFileError::atText(std::string_view text, size_t offset,
                                    const std::string& fileName, const std::string& problem) {
  return TaskFileError(textPlaceMessage(text, offset, fileName, problem), Place::kText, "", offset,
                       problem);
}

std::string textPlaceMessage(std::string_view text, size_t offset, const std::string& fileName,
                             const std::string& message) {
  size_t line = 1;
  size_t lineStart = 0;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  }
  return fileName + ":" + std::to_string(line) + ":" + std::to_string(offset - lineStart + 1) +
         ": " + message;
}

}  // namespace OrvekHost
