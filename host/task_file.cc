#include "host/task_file.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <initializer_list>
#include <utility>

#include "host/json_place.h"
#include "host/task_value.h"
#include "platform/narrow_text.h"

namespace OrvekHost {
namespace {

// Deeper nesting than any task needs; the limit keeps the recursive readers
// of values from running out of stack on hostile input.
constexpr size_t kMaxNesting = 64;

// ---------------------------------------------------------------------------
// Parsing: the document in order, with the literal text of every number that
// is not an integer, keyed by its place.  The texts tell a huge integer from
// a real number and give DECIMAL and CY values their exact digits.

struct Document {
  Json root;
  NumberTexts numberTexts;
};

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
  return message;
}

class DocumentBuilder final : public nlohmann::json_sax<Json> {
 public:
  DocumentBuilder(const std::string& fileName, const std::string& text, Document& document)
      : fileName_(fileName), text_(text), document_(document) {}

  const std::string& error() const { return error_; }

  bool null() override { return add(Json(nullptr)) != nullptr; }
  bool boolean(bool value) override { return add(Json(value)) != nullptr; }
  bool number_integer(number_integer_t value) override { return add(Json(value)) != nullptr; }
  bool number_unsigned(number_unsigned_t value) override { return add(Json(value)) != nullptr; }
  bool number_float(number_float_t value, const string_t& text) override {
    document_.numberTexts[nextPath()] = text;
    return add(Json(value)) != nullptr;
  }
  bool string(string_t& value) override { return add(Json(std::move(value))) != nullptr; }
  bool binary(binary_t&) override { return false; }  // JSON text has no binary values
  bool start_object(std::size_t) override { return open(Json::object()); }
  bool key(string_t& key) override {
    Frame& frame = frames_.back();
    if (frame.container->contains(key)) {
      error_ = placeMessage(fileName_, memberPath(frame.path, key), "given twice");
      return false;
    }
    frame.key = key;
    return true;
  }
  bool end_object() override {
    frames_.pop_back();
    return true;
  }
  bool start_array(std::size_t) override { return open(Json::array()); }
  bool end_array() override {
    frames_.pop_back();
    return true;
  }
  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception& error) override {
    // `position` counts the characters read, the offending one included.
    const size_t offset = std::min(position > 0 ? position - 1 : 0, text_.size());
    size_t line = 1;
    size_t lineStart = 0;
    for (size_t i = 0; i < offset; ++i) {
      if (text_[i] == '\n') {
        ++line;
        lineStart = i + 1;
      }
    }
    error_ = fileName_ + ":" + std::to_string(line) + ":" + std::to_string(offset - lineStart + 1) +
             ": " + plainParserMessage(error.what());
    return false;
  }

 private:
  struct Frame {
    Json* container;
    std::string path;
    size_t count = 0;  // elements so far, for arrays
    std::string key;   // the member being read, for objects
  };

  std::string nextPath() const {
    if (frames_.empty())
      return "";
    const Frame& frame = frames_.back();
    return frame.container->is_array() ? elementPath(frame.path, frame.count)
                                       : memberPath(frame.path, frame.key);
  }

  // The new value's place in the document.  A container keeps its place
  // while it is open, since nothing else is added to its parent meanwhile.
  Json* add(Json value) {
    if (frames_.empty()) {
      document_.root = std::move(value);
      return &document_.root;
    }
    Frame& frame = frames_.back();
    if (frame.container->is_array()) {
      frame.container->push_back(std::move(value));
      ++frame.count;
      return &frame.container->back();
    }
    Json& slot = (*frame.container)[frame.key];
    slot = std::move(value);
    return &slot;
  }

  bool open(Json container) {
    const std::string path = nextPath();
    if (frames_.size() >= kMaxNesting) {
      error_ = placeMessage(fileName_, path,
                            "nested more than " + std::to_string(kMaxNesting) + " levels deep");
      return false;
    }
    Json* opened = add(std::move(container));
    frames_.push_back(Frame{opened, path, 0, ""});
    return true;
  }

  const std::string& fileName_;
  const std::string& text_;
  Document& document_;
  std::vector<Frame> frames_;
  std::string error_;
};

}  // namespace

// ---------------------------------------------------------------------------
// The reader: checks the document against the task format and fills the
// task's request.

class TaskFileReader : private JsonPlaceChecks {
 public:
  TaskFileReader(TaskFile& task, const std::string& fileName, const Document& document)
      : JsonPlaceChecks(fileName), task_(task), document_(document) {
    narrowToUtf16(std::filesystem::path(fileName).parent_path().string(), folder_);
  }

  void readTask() {
    const Json& root = document_.root;
    if (!root.is_object())
      fail("", "expected a task object, found " + describe(root));
    checkMembers(root, "",
                 {"taskName", "functionName", "preamble", "output", "steps", "inputs", "outputs"});
    task_.taskName_ = optionalString(root, "", "taskName");
    task_.functionName_ = optionalString(root, "", "functionName");
    task_.preamble_ = optionalString(root, "", "preamble");
    const std::optional<std::u16string> output = optionalString(root, "", "output");
    if (output && !output->empty())
      task_.outputPath_ = inTaskFolder(*output);

    const Json& steps = requiredMember(root, "", "steps");
    expectArray(steps, "steps");
    for (size_t i = 0; i < steps.size(); ++i) {
      readStep(steps[i], elementPath("steps", i));
    }
    readBindings(root, "inputs", task_.inputs_, task_.places_.inputs);
    readBindings(root, "outputs", task_.outputs_, task_.places_.outputs);
    linkRequest();
  }

 private:
  // ----- Members and their types.

  std::optional<std::u16string> optionalString(const Json& object, const std::string& path,
                                               const char* key) const {
    const auto found = object.find(key);
    if (found == object.end())
      return std::nullopt;
    return stringValue(*found, memberPath(path, key));
  }

  uint32_t stepIndex(const Json& object, const std::string& path, const char* key) const {
    const Json& value = requiredMember(object, path, key);
    if (!value.is_number_unsigned() || value.get<uint64_t>() > UINT32_MAX) {
      fail(memberPath(path, key),
           "expected a step index (an integer from 0 to 4294967295), found " +
               describeNumber(value));
    }
    return static_cast<uint32_t>(value.get<uint64_t>());
  }

  // ----- Paths: relative ones start in the task file's folder.

  // The joined path is tidied ("tasks/../out/x.c" becomes "out/x.c"), so
  // that messages show where files really are.
  std::u16string inTaskFolder(const std::u16string& path) const {
    if (folder_.empty() || (!path.empty() && path[0] == u'/'))
      return path;
    const std::u16string joined = folder_ + (folder_.back() == u'/' ? u"" : u"/") + path;
    try {
      return std::filesystem::path(joined).lexically_normal().u16string();
    } catch (const std::exception&) {
      return joined;  // a name the file system's encoding cannot hold stays as it is
    }
  }

  // ----- Steps, links, inputs and outputs.

  void readStep(const Json& step, const std::string& path) {
    expectObject(step, path);
    checkMembers(step, path, {"template", "function", "values", "links"});
    TaskPlaces::Step places{
        path, memberPath(path, "template"), memberPath(path, "function"), {}, {}};
    const std::u16string templatePath =
        inTaskFolder(stringValue(requiredMember(step, path, "template"), places.templatePath));
    const std::u16string function =
        stringValue(requiredMember(step, path, "function"), places.function);

    std::vector<CodeGenRequestValue> values;
    const auto foundValues = step.find("values");
    if (foundValues != step.end())
      readValues(*foundValues, memberPath(path, "values"), values, places.values);

    std::vector<CodeGenRequestLink> links;
    const auto foundLinks = step.find("links");
    if (foundLinks != step.end()) {
      const std::string linksPath = memberPath(path, "links");
      expectArray(*foundLinks, linksPath);
      for (size_t i = 0; i < foundLinks->size(); ++i) {
        const Json& link = (*foundLinks)[i];
        std::string linkPath = elementPath(linksPath, i);
        expectObject(link, linkPath);
        checkMembers(link, linkPath, {"parameter", "fromStep", "from"});
        TaskPlaces::Link place{"", memberPath(linkPath, "parameter"),
                               memberPath(linkPath, "fromStep"), memberPath(linkPath, "from")};
        const std::u16string parameter =
            stringValue(requiredMember(link, linkPath, "parameter"), place.parameter);
        const uint32_t fromStep = stepIndex(link, linkPath, "fromStep");
        const std::u16string from = stringValue(requiredMember(link, linkPath, "from"), place.from);
        links.push_back({0, task_.keep(from), fromStep, task_.keep(parameter)});
        place.link = std::move(linkPath);
        places.links.push_back(std::move(place));
      }
    }

    task_.steps_.push_back(
        {0, task_.keep(templatePath), task_.keep(function), nullptr, nullptr, 0, 0});
    task_.stepValues_.push_back(std::move(values));
    task_.stepLinks_.push_back(std::move(links));
    task_.places_.steps.push_back(std::move(places));
  }

  // Either {"name": value, ...} or [{"parameter": name, "value": value}, ...];
  // the order of the file is kept.
  void readValues(const Json& values, const std::string& path,
                  std::vector<CodeGenRequestValue>& out, std::vector<TaskPlaces::Value>& places) {
    if (values.is_object()) {
      for (const auto& member : values.items()) {
        std::string place = memberPath(path, member.key());
        addValue(member.key(), member.value(), place, out);
        places.push_back({place, std::move(place)});
      }
      return;
    }
    if (!values.is_array()) {
      fail(path,
           "expected an object of parameter values or an array of {\"parameter\", \"value\"} "
           "entries, found " +
               describe(values));
    }
    for (size_t i = 0; i < values.size(); ++i) {
      const Json& entry = values[i];
      const std::string entryPath = elementPath(path, i);
      expectObject(entry, entryPath);
      checkMembers(entry, entryPath, {"parameter", "value"});
      TaskPlaces::Value place{memberPath(entryPath, "parameter"), memberPath(entryPath, "value")};
      const Json& parameter = requiredMember(entry, entryPath, "parameter");
      stringValue(parameter, place.parameter);
      const Json& value = requiredMember(entry, entryPath, "value");
      addValue(parameter.get_ref<const std::string&>(), value, place.value, out);
      places.push_back(std::move(place));
    }
  }

  void addValue(const std::string& parameter, const Json& value, const std::string& path,
                std::vector<CodeGenRequestValue>& out) {
    // The task owns the value from the start, so that it is released
    // whatever happens next.
    VARIANT empty;
    VariantInit(&empty);
    task_.values_.push_back(empty);
    VARIANT& variant = task_.values_.back();
    readTaskValue(value, path, fileName(), document_.numberTexts, variant);
    out.push_back({0, task_.keep(fromUtf8(parameter)), &variant});
  }

  void readBindings(const Json& root, const char* key, std::vector<CodeGenRequestBinding>& out,
                    std::vector<TaskPlaces::Binding>& places) {
    const auto found = root.find(key);
    if (found == root.end())
      return;
    expectArray(*found, key);
    for (size_t i = 0; i < found->size(); ++i) {
      const Json& entry = (*found)[i];
      std::string path = elementPath(key, i);
      expectObject(entry, path);
      checkMembers(entry, path, {"name", "step", "parameter"});
      TaskPlaces::Binding place{"", memberPath(path, "name"), memberPath(path, "step"),
                                memberPath(path, "parameter")};
      const std::u16string name = stringValue(requiredMember(entry, path, "name"), place.name);
      const uint32_t step = stepIndex(entry, path, "step");
      const std::u16string parameter =
          stringValue(requiredMember(entry, path, "parameter"), place.parameter);
      out.push_back({0, task_.keep(name), task_.keep(parameter), step});
      place.entry = std::move(path);
      places.push_back(std::move(place));
    }
  }

  // Points the records at one another once every array has its final size.
  void linkRequest() {
    for (size_t i = 0; i < task_.steps_.size(); ++i) {
      CodeGenRequestStep& step = task_.steps_[i];
      std::vector<CodeGenRequestValue>& values = task_.stepValues_[i];
      std::vector<CodeGenRequestLink>& links = task_.stepLinks_[i];
      step.values = values.empty() ? nullptr : values.data();
      step.valueCount = static_cast<uint32_t>(values.size());
      step.links = links.empty() ? nullptr : links.data();
      step.linkCount = static_cast<uint32_t>(links.size());
    }
    CodeGenRequest& request = task_.request_;
    request.steps = task_.steps_.empty() ? nullptr : task_.steps_.data();
    request.stepCount = static_cast<uint32_t>(task_.steps_.size());
    request.outputs = task_.outputs_.empty() ? nullptr : task_.outputs_.data();
    request.outputCount = static_cast<uint32_t>(task_.outputs_.size());
    request.inputs = task_.inputs_.empty() ? nullptr : task_.inputs_.data();
    request.inputCount = static_cast<uint32_t>(task_.inputs_.size());
  }

  TaskFile& task_;
  const Document& document_;
  std::u16string folder_;
};

// ---------------------------------------------------------------------------

TaskFile::~TaskFile() {
  for (VARIANT& value : values_) {
    VariantClear(&value);
  }
}

const char16_t* TaskFile::keep(std::u16string text) {
  strings_.push_back(std::move(text));
  return strings_.back().c_str();
}

std::unique_ptr<TaskFile> TaskFile::fromText(const std::string& text, const std::string& path) {
  Document document;
  DocumentBuilder builder(path, text, document);
  if (!Json::sax_parse(text, &builder))
    throw TaskFileError(builder.error());
  std::unique_ptr<TaskFile> task(new TaskFile());
  TaskFileReader(*task, path, document).readTask();
  return task;
}

std::unique_ptr<TaskFile> TaskFile::read(const std::string& path) {
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    throw TaskFileError(placeMessage(
        path, "",
        std::string("cannot read the task file: ") + std::strerror(errno != 0 ? errno : ENOENT)));
  }
  std::string text;
  char buffer[65536];
  size_t count = 0;
  while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    text.append(buffer, count);
  }
  const int readError = std::ferror(file) ? errno : 0;
  std::fclose(file);
  if (readError != 0) {
    throw TaskFileError(placeMessage(
        path, "", std::string("cannot read the task file: ") + std::strerror(readError)));
  }
  return fromText(text, path);
}

}  // namespace OrvekHost
