// Reading the JSON text of a task file in one pass, in the file's own order,
// without building the document: the reader walks the values with a cursor
// and takes what it needs straight from the text.  The pass is as strict as
// the JSON grammar, and it also refuses an object that names a member twice
// and nesting deeper than kMaxJsonNesting levels.  When any of that stops
// it, jsonTextProblem() reads the text again, slowly, to say what is wrong
// and where (line and column, or the JSON path).
#pragma once

#include <simdjson.h>

#include <array>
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

namespace OrvekHost {

// Deeper nesting than any task needs; the limit keeps the recursive readers
// of values from running out of stack on hostile input.
constexpr size_t kMaxJsonNesting = 64;

// Readable bytes that must follow the text in memory.
constexpr size_t kJsonPadding = simdjson::SIMDJSON_PADDING;

// Thrown when the text is not JSON, names a member twice or nests too deep.
struct JsonTextInvalid {
  simdjson::error_code parserError = simdjson::SUCCESS;
};

// One value of the text, where the reader stands.  Reading a value moves past
// it; a value that is not read is passed over unchecked, so the readers read
// every value.
using JsonCursor = simdjson::ondemand::value;

enum class JsonKind { object, array, string, number, boolean, null };

// The text of a document whose value is an object; the object is root().
class JsonTextReader {
 public:
  // `text` has no byte order mark and is followed by kJsonPadding readable
  // bytes; both stay while the reader and what it read are used.
  explicit JsonTextReader(std::string_view text);

  JsonCursor& root() { return root_; }
  // After the root has been read: nothing but white space follows it.
  void finish();

 private:
  simdjson::ondemand::parser parser_;
  simdjson::ondemand::document document_;
  JsonCursor root_;
};

// Throws what an error of the parser stands for.
[[noreturn]] void failJson(simdjson::error_code error);

inline void checkJson(simdjson::error_code error) {
  if (error != simdjson::SUCCESS) [[unlikely]]
    failJson(error);
}

[[gnu::always_inline]] inline JsonKind kindOf(JsonCursor& value) {
  simdjson::ondemand::json_type type;
  checkJson(value.type().get(type));
  switch (type) {
    case simdjson::ondemand::json_type::object:
      return JsonKind::object;
    case simdjson::ondemand::json_type::array:
      return JsonKind::array;
    case simdjson::ondemand::json_type::string:
      return JsonKind::string;
    case simdjson::ondemand::json_type::number:
      return JsonKind::number;
    case simdjson::ondemand::json_type::boolean:
      return JsonKind::boolean;
    case simdjson::ondemand::json_type::null:
      return JsonKind::null;
  }
  failJson(simdjson::INCORRECT_TYPE);
}

// The characters of the string whose opening quote is just before `start`,
// when they hold no escape; false when they do.  The string lies in the
// document's text, whose padding lets the search read eight bytes at a time.
[[gnu::always_inline]] inline bool plainString(const char* start, std::string_view& out) {
  constexpr uint64_t kOnes = 0x0101010101010101;
  constexpr uint64_t kHighs = 0x8080808080808080;
  const char* chunk = start;
  for (;; chunk += 8) {
    uint64_t bytes = 0;
    std::memcpy(&bytes, chunk, 8);
    // A byte becomes zero where it is a quote or a backslash; the lowest
    // flagged byte is the first such one.
    const uint64_t quotes = bytes ^ (kOnes * '"');
    const uint64_t backslashes = bytes ^ (kOnes * '\\');
    const uint64_t found =
        (((quotes - kOnes) & ~quotes) | ((backslashes - kOnes) & ~backslashes)) & kHighs;
    if (found != 0) {
      const char* const end = chunk + std::countr_zero(found) / 8;
      if (*end == '\\')
        return false;
      out = std::string_view(start, static_cast<size_t>(end - start));
      return true;
    }
  }
}

// The string at `value` unescaped, and the name of `member`.
std::string_view escapedStringOf(JsonCursor& value);
std::string_view escapedNameOf(simdjson::ondemand::field& member);

// A string's characters, valid while the reader lives.  The text holds a
// NUL character only if the string has escapes (the grammar allows none
// unescaped), which `escaped`, when given, is set for.
[[gnu::always_inline]] inline std::string_view stringOf(JsonCursor& value,
                                                        bool* escaped = nullptr) {
  // Most strings hold no escape and are taken from the text as they stand.
  // Either way the string is consumed: the cursor passes over a string it
  // has not read more leniently than the grammar allows.
  std::string_view text;
  if (plainString(value.raw_json_token().data() + 1, text)) [[likely]] {
    simdjson::ondemand::raw_json_string raw;
    checkJson(value.get_raw_json_string().get(raw));
    return text;
  }
  if (escaped != nullptr)
    *escaped = true;
  return escapedStringOf(value);
}

// A number's text as the file writes it, checked against the JSON grammar,
// and whether it is written as an integer (with neither a fraction nor an
// exponent).
struct JsonNumberText {
  std::string_view text;
  bool integer = false;
};
JsonNumberText numberTextOf(JsonCursor& value);
// The number a text of numberTextOf stands for, with the type the text gives
// it (see JsonValue::Kind).
JsonValue numberValue(const JsonNumberText& number);
// A number, with the type the text gives it.
inline JsonValue numberOf(JsonCursor& value) {
  return numberValue(numberTextOf(value));
}
// The integer of an integer's text when it is from 0 to `high`.
bool smallUnsigned(const JsonNumberText& number, uint64_t high, uint64_t& out);
// The integer of an integer's text when it is from INT32_MIN to INT32_MAX.
bool smallSigned(const JsonNumberText& number, int32_t& out);
// The nearest double of a real number's text; JsonTextInvalid when it is too
// large for one, as the slow parse has it.
double realOf(const JsonNumberText& number);
bool booleanOf(JsonCursor& value);
void nullOf(JsonCursor& value);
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

// A member's name; `escaped` as for stringOf.
[[gnu::always_inline]] inline std::string_view memberNameOf(simdjson::ondemand::field& member,
                                                            bool* escaped = nullptr) {
  std::string_view name;
  if (plainString(member.key().raw(), name)) [[likely]]
    return name;
  if (escaped != nullptr)
    *escaped = true;
  return escapedNameOf(member);
}

// visit(std::string_view name, JsonCursor& value) for each member in order;
// `names.add(name)` comes first and refuses a name given twice.
template <typename Names, typename Visit>
void forEachMember(JsonCursor& object, size_t depth, Names& names, Visit&& visit) {
  if (depth > kMaxJsonNesting)
    throw JsonTextInvalid{};
  simdjson::ondemand::object members;
  checkJson(object.get_object().get(members));
  for (auto found : members) {
    simdjson::ondemand::field member;
    checkJson(std::move(found).get(member));
    const std::string_view name = memberNameOf(member);
    names.add(name);
    visit(name, member.value());
  }
}

template <typename Visit>
void forEachMember(JsonCursor& object, size_t depth, Visit&& visit) {
  MemberNames names;
  forEachMember(object, depth, names, visit);
}

// visit(size_t index, JsonCursor& value) for each element in order.
template <typename Visit>
void forEachElement(JsonCursor& array, size_t depth, Visit&& visit) {
  if (depth > kMaxJsonNesting)
    throw JsonTextInvalid{};
  simdjson::ondemand::array elements;
  checkJson(array.get_array().get(elements));
  size_t index = 0;
  for (auto found : elements) {
    JsonCursor element;
    checkJson(std::move(found).get(element));
    visit(index++, element);
  }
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
