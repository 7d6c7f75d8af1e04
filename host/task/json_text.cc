#include "host/task/json_text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <new>
#include <system_error>
#include <vector>

#include "platform/text/shortened.h"

namespace OrvekHost {
namespace {

bool isJsonSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// True for the JSON grammar of a number; `integer` tells whether it has
// neither a fraction nor an exponent.
bool isJsonNumber(std::string_view text, bool& integer) {
  size_t i = 0;
  const size_t n = text.size();
  const auto digits = [&] {
    const size_t start = i;
    while (i < n && isDigit(text[i])) {
      ++i;
    }
    return i > start;
  };
  if (i < n && text[i] == '-')
    ++i;
  if (i < n && text[i] == '0') {
    ++i;
  } else if (!digits()) {
    return false;
  }
  integer = true;
  if (i < n && text[i] == '.') {
    integer = false;
    ++i;
    if (!digits())
      return false;
  }
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    integer = false;
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-'))
      ++i;
    if (!digits())
      return false;
  }
  return i == n;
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

void failJson(simdjson::error_code error) {
  if (error == simdjson::MEMALLOC)
    throw std::bad_alloc();
  throw JsonTextInvalid{error};
}

JsonTextReader::JsonTextReader(std::string_view text) {
  checkJson(parser_.iterate(text.data(), text.size(), text.size() + kJsonPadding).get(document_));
  checkJson(document_.get_value().get(root_));
}

void JsonTextReader::finish() {
  // Past the end of the root the cursor stands on whatever follows it; at
  // the end of the text there is nothing to stand on.
  const char* following = nullptr;
  if (root_.current_location().get(following) != simdjson::OUT_OF_BOUNDS)
    throw JsonTextInvalid{};
}

std::string_view escapedStringOf(JsonCursor& value) {
  std::string_view text;
  checkJson(value.get_string().get(text));
  return text;
}

std::string_view escapedNameOf(simdjson::ondemand::field& member) {
  std::string_view name;
  checkJson(member.unescaped_key().get(name));
  return name;
}

JsonNumberText numberTextOf(JsonCursor& value) {
  // The token runs up to the next structural character, white space included.
  std::string_view token = value.raw_json_token();
  while (!token.empty() && isJsonSpace(token.back())) {
    token.remove_suffix(1);
  }
  JsonNumberText number{token, false};
  if (!isJsonNumber(token, number.integer))
    throw JsonTextInvalid{};
  return number;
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

bool booleanOf(JsonCursor& value) {
  bool result = false;
  checkJson(value.get_bool().get(result));
  return result;
}

void nullOf(JsonCursor& value) {
  bool isNull = false;
  checkJson(value.is_null().get(isNull));
  if (!isNull)
    throw JsonTextInvalid{};
}

JsonValue valueOf(JsonCursor& value, size_t depth) {
  JsonValue result;
  switch (kindOf(value)) {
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
      result.text = stringOf(value);
      break;
    case JsonKind::number:
      result = numberOf(value);
      break;
    case JsonKind::boolean:
      result.kind = JsonValue::Kind::boolean;
      result.boolean = booleanOf(value);
      break;
    case JsonKind::null:
      nullOf(value);
      break;
  }
  return result;
}

void skipValue(JsonCursor& value, size_t depth) {
  switch (kindOf(value)) {
    case JsonKind::object:
      forEachMember(value, depth,
                    [&](std::string_view, JsonCursor& member) { skipValue(member, depth + 1); });
      break;
    case JsonKind::array:
      forEachElement(value, depth,
                     [&](size_t, JsonCursor& element) { skipValue(element, depth + 1); });
      break;
    case JsonKind::string:
      stringOf(value);
      break;
    case JsonKind::number:
      numberOf(value);
      break;
    case JsonKind::boolean:
      booleanOf(value);
      break;
    case JsonKind::null:
      nullOf(value);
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
