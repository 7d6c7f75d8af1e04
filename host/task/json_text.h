// Reading the JSON text of a task file in one pass, in the file's own order,
// without building the document: a cursor walks the text byte by byte,
// tokenising as it goes, and the readers take what they need straight from
// the text.  The pass is as strict as the JSON grammar (strings are UTF-8,
// as the grammar wants them), and it also refuses an object that names a
// member twice and nesting deeper than kMaxJsonNesting levels.  When any of
// that stops it, jsonTextProblem() reads the text again, slowly, to say what
// is wrong and where (line and column, or the JSON path).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "host/task/json_place.h"
#include "host/task/task_file.h"
#include "model/large_buffers.h"

namespace OrvekHost {

// Deeper nesting than any task needs; the limit keeps the recursive readers
// of values from running out of stack on hostile input.
constexpr size_t kMaxJsonNesting = 64;

// Zero bytes that must follow the text in memory: the first ends every scan,
// and words of eight bytes may be read up to the end of the rest.
constexpr size_t kJsonPadding = 64;

// A copy of a text followed by kJsonPadding zero bytes.
class PaddedText {
 public:
  PaddedText() = default;
  explicit PaddedText(std::string_view text)
      : bytes_(std::make_unique<char[]>(text.size() + kJsonPadding)), size_(text.size()) {
    if (!text.empty())
      std::memcpy(bytes_.get(), text.data(), text.size());
    std::memset(bytes_.get() + text.size(), 0, kJsonPadding);
  }
  std::string_view text() const { return std::string_view(bytes_.get(), size_); }

 private:
  std::unique_ptr<char[]> bytes_;
  size_t size_ = 0;
};

// Thrown when the text is not JSON, names a member twice or nests too deep.
struct JsonTextInvalid {};

enum class JsonKind { object, array, string, number, boolean, null };

// A number's text as the file writes it, checked against the JSON grammar,
// and whether it is written as an integer (with neither a fraction nor an
// exponent).
struct JsonNumberText {
  std::string_view text;
  bool integer = false;
};

// The first byte of eight at which a string's plain characters end: a quote,
// a backslash, a control character or a byte of a character beyond ASCII;
// 8 when all eight are plain.  For each test, the lowest flagged byte is
// exact (borrows only run upwards), so the lowest of them all is.
[[gnu::always_inline]] inline unsigned plainBytes(uint64_t bytes) {
  constexpr uint64_t kOnes = 0x0101010101010101;
  constexpr uint64_t kHighs = 0x8080808080808080;
  const uint64_t quotes = bytes ^ (kOnes * '"');
  const uint64_t backslashes = bytes ^ (kOnes * '\\');
  const uint64_t found = (((quotes - kOnes) & ~quotes) | ((backslashes - kOnes) & ~backslashes) |
                          ((bytes - kOnes * 0x20) & ~bytes) | bytes) &
                         kHighs;
  return found == 0 ? 8 : static_cast<unsigned>(std::countr_zero(found)) / 8;
}

// Where the reader stands in the text: always on the first byte of a token
// (a value, a separator, the end), white space passed.  Reading a value moves
// past it; each reader reads every value, so that the whole text is checked.
class JsonCursor {
 public:
  // `text` has no byte order mark and is followed by kJsonPadding zero
  // bytes; both stay while the cursor and what it read are used.
  explicit JsonCursor(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {
    passSpace();
  }
  JsonCursor(const JsonCursor&) = delete;
  JsonCursor& operator=(const JsonCursor&) = delete;

  // The first byte of the token at hand.
  const char* here() const { return at_; }
  [[gnu::always_inline]] JsonKind kind() const {
    switch (*at_) {
      case '{':
        return JsonKind::object;
      case '[':
        return JsonKind::array;
      case '"':
        return JsonKind::string;
      case 't':
      case 'f':
        return JsonKind::boolean;
      case 'n':
        return JsonKind::null;
      case '-':
      case '0':
      case '1':
      case '2':
      case '3':
      case '4':
      case '5':
      case '6':
      case '7':
      case '8':
      case '9':
        return JsonKind::number;
      default:
        throw JsonTextInvalid{};
    }
  }

  // At an object's '{': passes it; true when a member follows, whose key
  // the cursor then stands on, false when the object is empty (and read).
  [[gnu::always_inline]] bool openObject() {
    ++at_;
    passSpace();
    if (*at_ == '"') [[likely]]
      return true;
    expect('}');
    return false;
  }
  // After a member's value: true when another member follows, whose key the
  // cursor stands on; false at the end of the object, which is passed.
  [[gnu::always_inline]] bool nextMember() {
    if (*at_ == ',') [[likely]] {
      ++at_;
      passSpace();
      if (*at_ != '"') [[unlikely]]
        throw JsonTextInvalid{};
      return true;
    }
    expect('}');
    return false;
  }
  // At a key: its characters begin after the quote.
  const char* keyCharacters() const { return at_ + 1; }
  // Passes a key of `size` plain characters (a quote follows them) and the
  // colon after it.
  [[gnu::always_inline]] void passKey(size_t size) {
    at_ += size + 2;
    passSpace();
    expect(':');
  }
  // Reads a key and the colon after it; `escaped` as for string().
  [[gnu::always_inline]] std::string_view key(bool* escaped = nullptr) {
    const std::string_view name = string(escaped);
    expect(':');
    return name;
  }

  // At an array's '[': passes it; true when an element follows, false when
  // the array is empty (and read).
  [[gnu::always_inline]] bool openArray() {
    ++at_;
    passSpace();
    if (*at_ != ']')
      return true;
    ++at_;
    passSpace();
    return false;
  }
  // After an element: true when another follows, false at the end of the
  // array, which is passed.
  [[gnu::always_inline]] bool nextElement() {
    if (*at_ == ',') [[likely]] {
      ++at_;
      passSpace();
      return true;
    }
    expect(']');
    return false;
  }

  // At a string: its characters, valid while the cursor lives.  They hold a
  // NUL character only if the string has escapes (the grammar allows none
  // unescaped), which `escaped`, when given, is set for.
  [[gnu::always_inline]] std::string_view string(bool* escaped = nullptr) {
    if (*at_ != '"') [[unlikely]]
      throw JsonTextInvalid{};
    const char* const start = at_ + 1;
    const char* end = start;
    for (;;) {
      uint64_t bytes = 0;
      std::memcpy(&bytes, end, 8);
      const unsigned plain = plainBytes(bytes);
      end += plain;
      if (plain < 8)
        break;
    }
    if (*end != '"') [[unlikely]]
      return stringWithEscapes(start, escaped);
    at_ = end + 1;
    passSpace();
    return std::string_view(start, static_cast<size_t>(end - start));
  }
  // Passes a string of `size` plain characters (a quote follows them).
  [[gnu::always_inline]] void passString(size_t size) {
    at_ += size + 2;
    passSpace();
  }

  JsonNumberText number();
  bool boolean();
  void null();

  // After the document's value: nothing but white space follows it.
  void finish() const {
    if (at_ != end_)
      throw JsonTextInvalid{};
  }

 private:
  [[gnu::always_inline]] static bool isSpace(char c) {
    const auto byte = static_cast<unsigned char>(c);
    constexpr uint64_t kSpaces =
        uint64_t{1} << ' ' | uint64_t{1} << '\t' | uint64_t{1} << '\n' | uint64_t{1} << '\r';
    return byte <= ' ' && ((uint64_t{1} << byte) & kSpaces) != 0;
  }
  [[gnu::always_inline]] void passSpace() {
    while (isSpace(*at_)) {
      ++at_;
    }
  }
  [[gnu::always_inline]] void expect(char c) {
    if (*at_ != c) [[unlikely]]
      throw JsonTextInvalid{};
    ++at_;
    passSpace();
  }

  // A string whose characters from `start` hold an escape or a byte beyond
  // ASCII: checked, and unescaped into the cursor's own memory when it has
  // escapes.
  std::string_view stringWithEscapes(const char* start, bool* escaped);

  const char* at_;
  const char* const end_;
  CCodeGenerator::Arena unescaped_;
};

// The number a text of JsonCursor::number stands for, with the type the text
// gives it (see JsonValue::Kind).
JsonValue numberValue(const JsonNumberText& number);
// The integer of an integer's text when it is from 0 to `high`.
bool smallUnsigned(const JsonNumberText& number, uint64_t high, uint64_t& out);
// The integer of an integer's text when it is from INT32_MIN to INT32_MAX.
bool smallSigned(const JsonNumberText& number, int32_t& out);
// The nearest double of a real number's text; JsonTextInvalid when it is too
// large for one, as the slow parse has it.
double realOf(const JsonNumberText& number);
// The value whole; `depth` is its nesting if it is an array or an object
// (the document's own value has depth 1).
JsonValue valueOf(JsonCursor& value, size_t depth);
// Reads the value and keeps nothing.
void skipValue(JsonCursor& value, size_t depth);

// The names of an object's members so far; a name given twice stops the
// reading.
class MemberNames {
 public:
  MemberNames() {}  // the names stay uninitialized until added
  MemberNames(const MemberNames&) = delete;
  MemberNames& operator=(const MemberNames&) = delete;

  void add(std::string_view name) {
    if (count_ < kFew) {
      for (size_t i = 0; i < count_; ++i) {
        if (few_[i] == name)
          throw JsonTextInvalid{};
      }
      few_[count_++] = name;
      return;
    }
    addToMany(name);
  }

 private:
  static constexpr size_t kFew = 8;

  void addToMany(std::string_view name);

  // Most objects have a few members, compared one by one; a large object's
  // names go to a set.
  union {
    std::string_view few_[kFew];
  };
  size_t count_ = 0;
  std::unique_ptr<std::unordered_set<std::string_view>> many_;
};

// visit(std::string_view name, JsonCursor& value) for each member of the
// object at the cursor, in order; `names.add(name)` comes first and refuses
// a name given twice.
template <typename Names, typename Visit>
void forEachMember(JsonCursor& object, size_t depth, Names& names, Visit&& visit) {
  if (depth > kMaxJsonNesting || object.kind() != JsonKind::object)
    throw JsonTextInvalid{};
  if (!object.openObject())
    return;
  do {
    const std::string_view name = object.key();
    names.add(name);
    visit(name, object);
  } while (object.nextMember());
}

template <typename Visit>
void forEachMember(JsonCursor& object, size_t depth, Visit&& visit) {
  MemberNames names;
  forEachMember(object, depth, names, visit);
}

// visit(size_t index, JsonCursor& value) for each element of the array at
// the cursor, in order.
template <typename Visit>
void forEachElement(JsonCursor& array, size_t depth, Visit&& visit) {
  if (depth > kMaxJsonNesting || array.kind() != JsonKind::array)
    throw JsonTextInvalid{};
  if (!array.openArray())
    return;
  size_t index = 0;
  do {
    visit(index++, array);
  } while (array.nextElement());
}

// What makes `text` not a valid JSON document as the task file's readers
// take it: the first place that is not JSON ("task.json:3:1: syntax error
// ..."), that names a member twice or that nests too deep ("task.json:
// steps: given twice"); nothing when there is none.  `rootKind`, if given,
// gets what the document's value is ("an array", "an integer", ...).
std::optional<TaskFileError> jsonTextProblem(std::string_view text, const std::string& fileName,
                                             std::string* rootKind = nullptr);

// "task.json:LINE:COLUMN: message" for the byte at `offset` of `text`.
std::string textPlaceMessage(std::string_view text, size_t offset, const std::string& fileName,
                             const std::string& message);

}  // namespace OrvekHost
