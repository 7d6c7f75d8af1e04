#include "host/json_place.h"

#include "host/task_file.h"

namespace OrvekHost {
namespace {

bool isPlainKey(const std::string& key) {
  if (key.empty() || (key[0] >= '0' && key[0] <= '9'))
    return false;
  for (const char c : key) {
    const bool plain =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!plain)
      return false;
  }
  return true;
}

}  // namespace

std::string memberPath(const std::string& parent, const std::string& key) {
  if (!isPlainKey(key))
    return parent + "[" + Json(key).dump() + "]";
  return parent.empty() ? key : parent + "." + key;
}

std::string elementPath(const std::string& parent, size_t index) {
  return parent + "[" + std::to_string(index) + "]";
}

std::string placeMessage(const std::string& fileName, const std::string& path,
                         const std::string& message) {
  return fileName + ": " + (path.empty() ? "" : path + ": ") + message;
}

// The JSON parser has checked that strings are well-formed UTF-8.
std::u16string fromUtf8(const std::string& text) {
  std::u16string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    size_t length = 1;
    char32_t character = lead;
    if (lead >= 0xF0) {
      length = 4;
      character = lead & 0x07;
    } else if (lead >= 0xE0) {
      length = 3;
      character = lead & 0x0F;
    } else if (lead >= 0xC0) {
      length = 2;
      character = lead & 0x1F;
    }
    if (i + length > text.size()) {
      out += u'\uFFFD';
      break;
    }
    for (size_t k = 1; k < length; ++k) {
      character = (character << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    if (character > 0xFFFF) {
      const char32_t offset = character - 0x10000;
      out += static_cast<char16_t>(0xD800 + (offset >> 10));
      out += static_cast<char16_t>(0xDC00 + (offset & 0x3FF));
    } else {
      out += static_cast<char16_t>(character);
    }
    i += length;
  }
  return out;
}

std::string describe(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "an integer";
    case Json::value_t::number_float:
      return "a number";
    case Json::value_t::string:
      return "a string";
    case Json::value_t::array:
      return "an array";
    case Json::value_t::object:
      return "an object";
    default:
      return "an unsupported value";
  }
}

std::string describeNumber(const Json& value) {
  return value.is_number_integer() ? value.dump() : describe(value);
}

// ---------------------------------------------------------------------------

void JsonPlaceChecks::fail(const std::string& path, const std::string& message) const {
  throw TaskFileError(placeMessage(fileName_, path, message));
}

void JsonPlaceChecks::checkMembers(const Json& object, const std::string& path,
                                   std::initializer_list<const char*> known) const {
  for (const auto& member : object.items()) {
    bool isKnown = false;
    std::string list;
    for (const char* name : known) {
      isKnown = isKnown || member.key() == name;
      list += list.empty() ? "" : ", ";
      list += name;
    }
    if (!isKnown)
      fail(memberPath(path, member.key()), "unknown member; expected one of " + list);
  }
}

const Json& JsonPlaceChecks::requiredMember(const Json& object, const std::string& path,
                                            const char* key) const {
  const auto found = object.find(key);
  if (found == object.end())
    fail(path, std::string("missing \"") + key + "\"");
  return *found;
}

void JsonPlaceChecks::expectArray(const Json& value, const std::string& path) const {
  if (!value.is_array())
    fail(path, "expected an array, found " + describe(value));
}

void JsonPlaceChecks::expectObject(const Json& value, const std::string& path) const {
  if (!value.is_object())
    fail(path, "expected an object, found " + describe(value));
}

std::u16string JsonPlaceChecks::stringValue(const Json& value, const std::string& path) const {
  if (!value.is_string())
    fail(path, "expected a string, found " + describe(value));
  return fromUtf8(value.get_ref<const std::string&>());
}

}  // namespace OrvekHost
