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
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "host/json_place.h"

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

void checkJson(simdjson::error_code error);

JsonKind kindOf(JsonCursor& value);
// A string's characters, valid while the reader lives.
std::string_view stringOf(JsonCursor& value);
// A number, with the type the text gives it (see JsonValue::Kind).
JsonValue numberOf(JsonCursor& value);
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

std::string_view memberNameOf(simdjson::ondemand::field& member);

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

// visit(size_t index, JsonCursor& value) for each element in order, after
// expect(count) has learnt how many there are.
template <typename Expect, typename Visit>
void forEachElement(JsonCursor& array, size_t depth, Expect&& expect, Visit&& visit) {
  if (depth > kMaxJsonNesting)
    throw JsonTextInvalid{};
  simdjson::ondemand::array elements;
  checkJson(array.get_array().get(elements));
  size_t count = 0;
  checkJson(elements.count_elements().get(count));
  expect(count);
  size_t index = 0;
  for (auto found : elements) {
    JsonCursor element;
    checkJson(std::move(found).get(element));
    visit(index++, element);
  }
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
// steps: given twice"); empty when there is none.  `rootKind`, if given,
// gets what the document's value is ("an array", "an integer", ...).
std::string jsonTextProblem(std::string_view text, const std::string& fileName,
                            std::string* rootKind = nullptr);

// "task.json:LINE:COLUMN: message" for the byte at `offset` of `text`.
std::string textPlaceMessage(std::string_view text, size_t offset, const std::string& fileName,
                             const std::string& message);

}  // namespace OrvekHost
