#include "host/task/json_place.h"

#include <nlohmann/json.hpp>

#include <charconv>

#include "host/task/task_file.h"
#include "platform/text/ascii.h"
#include "platform/text/shortened.h"

namespace OrvekHost {

void appendMember(std::string& path, std::string_view key) {
  // A path names a place in messages; a key of any length shows its start.
  const std::string shown = CCodeGenerator::shortenedForMessage(key);
  if (!CCodeGenerator::isAsciiIdentifier(shown)) {
    // Quoted as JSON writes the key.
    path += '[';
    path += nlohmann::json(shown).dump();
    path += ']';
    return;
  }
  if (!path.empty())
    path += '.';
  path += shown;
}

void appendElement(std::string& path, size_t index) {
  char digits[24];
  const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, index);
  path += '[';
  path.append(digits, written.ptr);
  path += ']';
}

void JsonPath::appendTo(std::string& path) const {
  if (parent_ == nullptr)
    return;
  parent_->appendTo(path);
  if (elementPlusOne_ != 0) {
    appendElement(path, elementPlusOne_ - 1);
  } else {
    appendMember(path, key_);
  }
}

std::string JsonPath::text() const {
  std::string path;
  appendTo(path);
  return path;
}

std::string memberPath(const std::string& parent, const std::string& key) {
  std::string path;
  path.reserve(parent.size() + key.size() + 1);
  path = parent;
  appendMember(path, key);
  return path;
}

std::string elementPath(const std::string& parent, size_t index) {
  std::string path;
  path.reserve(parent.size() + 12);
  path = parent;
  appendElement(path, index);
  return path;
}

std::string placeMessage(const std::string& fileName, const std::string& path,
                         const std::string& message) {
  return fileName + ": " + (path.empty() ? "" : path + ": ") + message;
}

TaskFileError TaskFileError::atPath(const std::string& fileName, const std::string& path,
                                    const std::string& problem) {
  return TaskFileError(placeMessage(fileName, path, problem), Place::kPath, path, 0, problem);
}

// ---------------------------------------------------------------------------

int64_t JsonValue::asSigned() const {
  switch (kind) {
    case Kind::unsignedInteger:
      return static_cast<int64_t>(unsignedValue);
    case Kind::signedInteger:
      return signedValue;
    default:
      return 0;
  }
}

double JsonValue::asReal() const {
  switch (kind) {
    case Kind::unsignedInteger:
      return static_cast<double>(unsignedValue);
    case Kind::signedInteger:
      return static_cast<double>(signedValue);
    case Kind::real:
      return realValue;
    default:
      return 0;
  }
}

const JsonValue* JsonValue::find(std::string_view key) const {
  for (const Member& member : members) {
    if (member.key == key)
      return &member.value;
  }
  return nullptr;
}

std::string describe(const JsonValue& value) {
  switch (value.kind) {
    case JsonValue::Kind::null:
      return "null";
    case JsonValue::Kind::boolean:
      return "a boolean";
    case JsonValue::Kind::unsignedInteger:
    case JsonValue::Kind::signedInteger:
      return "an integer";
    case JsonValue::Kind::real:
      return "a number";
    case JsonValue::Kind::string:
      return "a string";
    case JsonValue::Kind::array:
      return "an array";
    case JsonValue::Kind::object:
      return "an object";
  }
  return "an unsupported value";
}

std::string describeNumber(const JsonValue& value) {
  if (value.kind == JsonValue::Kind::unsignedInteger)
    return std::to_string(value.unsignedValue);
  if (value.kind == JsonValue::Kind::signedInteger)
    return std::to_string(value.signedValue);
  return describe(value);
}

std::string unknownMemberMessage(std::span<const std::string_view> known) {
  std::string list;
  for (const std::string_view name : known) {
    list += list.empty() ? "" : ", ";
    list += name;
  }
  return "unknown member; expected one of " + list;
}

// ---------------------------------------------------------------------------

void JsonPlaceChecks::fail(const std::string& path, const std::string& message) const {
  throw TaskFileError::atPath(fileName_, path, message);
}

void JsonPlaceChecks::checkMembers(const JsonValue& object, const std::string& path,
                                   std::initializer_list<std::string_view> known) const {
  for (const JsonValue::Member& member : object.members) {
    bool isKnown = false;
    for (const std::string_view name : known) {
      isKnown = isKnown || member.key == name;
    }
    if (!isKnown) {
      fail(memberPath(path, member.key),
           unknownMemberMessage(std::span(known.begin(), known.size())));
    }
  }
}

const JsonValue& JsonPlaceChecks::requiredMember(const JsonValue& object, const std::string& path,
                                                 const char* key) const {
  const JsonValue* found = object.find(key);
  if (found == nullptr)
    fail(path, std::string("missing \"") + key + "\"");
  return *found;
}

}  // namespace OrvekHost
