// Places in a task file's JSON, written the way a reader finds them:
// steps[0].values.data[1], and the checks of the values found there, which
// fail naming the file and the place.  The task file's reader and the reader
// of its parameter values share them, so that both write places and
// messages alike.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <initializer_list>
#include <string>

namespace OrvekHost {

using Json = nlohmann::ordered_json;

// The place of a member or an element inside the value at `parent`.  Keys
// that are not plain names are quoted: values["sample rate"].
std::string memberPath(const std::string& parent, const std::string& key);
std::string elementPath(const std::string& parent, size_t index);

// "task.json: steps[0]: message", or "task.json: message" for the document
// itself.
std::string placeMessage(const std::string& fileName, const std::string& path,
                         const std::string& message);

// What a value is, for messages: "an integer", "a string", ...
std::string describe(const Json& value);
// An integer as written, anything else described.
std::string describeNumber(const Json& value);

// The text of a JSON string as UTF-16.
std::u16string fromUtf8(const std::string& text);

// Checks of the values in one file; each failure is a TaskFileError that
// names the file and the place.
class JsonPlaceChecks {
 public:
  explicit JsonPlaceChecks(const std::string& fileName) : fileName_(fileName) {}

  const std::string& fileName() const { return fileName_; }

  [[noreturn]] void fail(const std::string& path, const std::string& message) const;

  void checkMembers(const Json& object, const std::string& path,
                    std::initializer_list<const char*> known) const;
  const Json& requiredMember(const Json& object, const std::string& path, const char* key) const;
  void expectArray(const Json& value, const std::string& path) const;
  void expectObject(const Json& value, const std::string& path) const;
  std::u16string stringValue(const Json& value, const std::string& path) const;

 private:
  const std::string& fileName_;
};

}  // namespace OrvekHost
