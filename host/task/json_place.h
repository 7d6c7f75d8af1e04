// Places in a task file's JSON, written the way a reader finds them:
// steps[0].values.data[1], the JSON values that the readers of parameter
// values take whole, and the checks of those values, which fail naming the
// file and the place.  The task file's reader and the reader of its
// parameter values share them, so that both write places and messages
// alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>


namespace OrvekHost {

// The place of a member or an element inside the value at `parent`.  Keys
// that are not plain names are quoted: values["sample rate"].
std::string memberPath(const std::string& parent, const std::string& key);
std::string elementPath(const std::string& parent, size_t index);
// The same, added to the end of `path`.
void appendMember(std::string& path, std::string_view key);
void appendElement(std::string& path, size_t index);

// A place in a document as its parent place and one step further, a member
// or an element: building one costs nothing, and its text is written only
// when a message needs it.  A place refers to its parent and to its key,
// which must outlive it; places are made on the stack as the readers go
// down.
class JsonPath {
 public:
  JsonPath() = default;  // the document's own value

  JsonPath member(std::string_view key) const { return JsonPath(this, key, 0); }
  JsonPath element(size_t index) const { return JsonPath(this, {}, index + 1); }

  // "steps[0].values.gain"; "" for the document.
  std::string text() const;
  void appendTo(std::string& path) const;

 private:
  JsonPath(const JsonPath* parent, std::string_view key, size_t elementPlusOne)
      : parent_(parent), key_(key), elementPlusOne_(elementPlusOne) {}

  const JsonPath* parent_ = nullptr;
  std::string_view key_;       // of a member
  size_t elementPlusOne_ = 0;  // of an element: its index plus one
};

// "task.json: steps[0]: message", or "task.json: message" for the document
// itself.
std::string placeMessage(const std::string& fileName, const std::string& path,
                         const std::string& message);

// One JSON value with everything in it, as a file writes it: numbers keep
// the text they are written with (which tells a huge integer from a real
// number and gives exact decimals their digits), objects the order of their
// members.  The parser has checked the text: strings are UTF-8, and no
// object names a member twice.
struct JsonValue {
  enum class Kind : uint8_t {
    null,
    boolean,
    unsignedInteger,  // an integer from 0 to 18446744073709551615
    signedInteger,    // an integer from -9223372036854775808 to -1, or -0
    real,             // any other number, integers too large for the two above among them
    string,
    array,
    object,
  };
  struct Member;

  Kind kind = Kind::null;
  bool boolean = false;
  uint64_t unsignedValue = 0;
  int64_t signedValue = 0;
  double realValue = 0;
  std::string text;  // a string's characters; a number as written
  std::vector<JsonValue> elements;
  std::vector<Member> members;

  bool isNumber() const {
    return kind == Kind::unsignedInteger || kind == Kind::signedInteger || kind == Kind::real;
  }
  bool isInteger() const { return kind == Kind::unsignedInteger || kind == Kind::signedInteger; }
  // An integer converted the way C++ converts it (0 for anything else),
  // and any number as a double.
  int64_t asSigned() const;
  double asReal() const;
  // The member named `key` of an object; null when there is none.
  const JsonValue* find(std::string_view key) const;
};

struct JsonValue::Member {
  std::string key;
  JsonValue value;
};

// What a value is, for messages: "an integer", "a string", ...
std::string describe(const JsonValue& value);
// An integer in decimal, anything else described.
std::string describeNumber(const JsonValue& value);

// Checks of the values in one file; each failure is a TaskFileError that
// names the file and the place.
class JsonPlaceChecks {
 public:
  explicit JsonPlaceChecks(const std::string& fileName) : fileName_(fileName) {}

  const std::string& fileName() const { return fileName_; }

  [[noreturn]] void fail(const std::string& path, const std::string& message) const;

  void checkMembers(const JsonValue& object, const std::string& path,
                    std::initializer_list<std::string_view> known) const;
  const JsonValue& requiredMember(const JsonValue& object, const std::string& path,
                                  const char* key) const;

 private:
  const std::string& fileName_;
};

// "unknown member; expected one of template, function, values, links"
std::string unknownMemberMessage(std::span<const std::string_view> known);

}  // namespace OrvekHost
