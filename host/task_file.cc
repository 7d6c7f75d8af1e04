#include "host/task_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "host/json_place.h"
#include "host/json_text.h"
#include "host/task_value.h"
#include "model/large_buffers.h"
#include "platform/narrow_text.h"

namespace OrvekHost {
namespace {

// ---------------------------------------------------------------------------
// Problems of the task format.  The file is read once, in its own order, but
// the problem reported is the first in the order of the format's checks: the
// task's members (unknown ones first, then each known member in the order of
// the tables below), and within the steps, inputs and outputs each entry in
// turn, its own members checked the same way.  A problem's rank places it in
// that order: one number per level, the check at that level and, in a list,
// the entry.

using Rank = std::array<uint32_t, 8>;

constexpr uint32_t kNotAnObject = 0;
constexpr uint32_t kUnknownMember = 1;
// The checks of the k-th member of an object form, in their order.
constexpr uint32_t missingMember(size_t k) {
  return static_cast<uint32_t>(2 + 2 * k);
}
constexpr uint32_t wrongMember(size_t k) {
  return static_cast<uint32_t>(3 + 2 * k);
}
constexpr uint32_t kNotAList = 0;
constexpr uint32_t kListEntries = 1;

class Problems {
 public:
  explicit Problems(const std::string& fileName) : fileName_(fileName) {}

  // The path is written only when the problem comes before those so far.
  void note(const Rank& rank, const JsonPath& path, const std::string& message) {
    if (!any_ || rank < rank_)
      noteText(rank, placeMessage(fileName_, path.text(), message));
  }
  void noteText(const Rank& rank, std::string text) {
    if (!any_ || rank < rank_) {
      any_ = true;
      rank_ = rank;
      text_ = std::move(text);
    }
  }
  void raise() const {
    if (any_)
      throw TaskFileError(text_);
  }

 private:
  const std::string& fileName_;
  bool any_ = false;
  Rank rank_{};
  std::string text_;
};

// The members of one kind of object, in the order of their checks.
struct ObjectForm {
  std::span<const std::string_view> names;
  uint32_t required;  // bit k set: names[k] must be given
};

constexpr std::string_view kTaskMembers[] = {"taskName", "functionName", "preamble", "output",
                                             "steps",    "inputs",       "outputs"};
enum TaskMember { kTaskName, kFunctionName, kPreamble, kOutput, kSteps, kInputs, kOutputs };
constexpr ObjectForm kTaskForm{kTaskMembers, 1u << kSteps};

constexpr std::string_view kStepMembers[] = {"template", "function", "values", "links"};
enum StepMember { kTemplate, kFunction, kValues, kLinks };
constexpr ObjectForm kStepForm{kStepMembers, 1u << kTemplate | 1u << kFunction};

constexpr std::string_view kValueMembers[] = {"parameter", "value"};
enum ValueMember { kValueParameter, kValueValue };
constexpr ObjectForm kValueForm{kValueMembers, 0b11};

constexpr std::string_view kLinkMembers[] = {"parameter", "fromStep", "from"};
enum LinkMember { kLinkParameter, kLinkFromStep, kLinkFrom };
constexpr ObjectForm kLinkForm{kLinkMembers, 0b111};

constexpr std::string_view kBindingMembers[] = {"name", "step", "parameter"};
enum BindingMember { kBindingName, kBindingStep, kBindingParameter };
constexpr ObjectForm kBindingForm{kBindingMembers, 0b111};

// Equal texts.  Names are short: up to sixteen bytes they are compared as
// two words, each of whose loads may overlap the other.
[[gnu::always_inline]] inline bool sameText(std::string_view a, std::string_view b) {
  const size_t size = a.size();
  if (size != b.size())
    return false;
  const auto word = [](const char* text, auto type) {
    decltype(type) bytes;
    std::memcpy(&bytes, text, sizeof bytes);
    return bytes;
  };
  const char* const x = a.data();
  const char* const y = b.data();
  if (size >= 8 && size <= 16) {
    return word(x, uint64_t{}) == word(y, uint64_t{}) &&
           word(x + size - 8, uint64_t{}) == word(y + size - 8, uint64_t{});
  }
  if (size >= 4 && size < 8) {
    return word(x, uint32_t{}) == word(y, uint32_t{}) &&
           word(x + size - 4, uint32_t{}) == word(y + size - 4, uint32_t{});
  }
  if (size < 4) {
    for (size_t i = 0; i < size; ++i) {
      if (x[i] != y[i])
        return false;
    }
    return true;
  }
  return a == b;
}

// The names of the members of an object of one form: known names by their
// place in the form, the others as MemberNames.  Either way a name given
// twice stops the reading.
class FormMembers {
 public:
  explicit FormMembers(const ObjectForm& form) : form_(form) {}

  [[gnu::always_inline]] void add(std::string_view name) {
    // Files mostly write the members in the form's order: the one after the
    // last is tried first.
    const size_t next = current_ + 1;
    if (next < form_.names.size() && sameText(form_.names[next], name) &&
        (given_ & 1u << next) == 0) [[likely]] {
      current_ = next;
      given_ |= 1u << next;
      return;
    }
    addAny(name);
  }
  // Which of the form's members the name just added is: names.size() for
  // none of them.
  size_t current() const { return current_; }
  bool given(size_t k) const { return (given_ & 1u << k) != 0; }

 private:
  void addAny(std::string_view name) {
    size_t k = 0;
    while (k < form_.names.size() && !sameText(form_.names[k], name)) {
      ++k;
    }
    current_ = k;
    if (k == form_.names.size()) {
      if (!others_)
        others_ = std::make_unique<MemberNames>();
      others_->add(name);
    } else if ((given_ & 1u << k) != 0) {
      throw JsonTextInvalid{};
    } else {
      given_ |= 1u << k;
    }
  }

  const ObjectForm& form_;
  size_t current_ = static_cast<size_t>(-1);
  uint32_t given_ = 0;
  std::unique_ptr<MemberNames> others_;  // names outside the form, rare
};

// ---------------------------------------------------------------------------
// The text of a task file, followed in memory by the padding the JSON reader
// needs.  A regular file is mapped rather than copied: reading a large task
// is then mostly parsing.

class TaskText {
 public:
  static TaskText read(const std::string& path);

  TaskText(TaskText&& other) noexcept
      : copy_(std::move(other.copy_)),
        mapping_(std::exchange(other.mapping_, nullptr)),
        mappingSize_(other.mappingSize_),
        size_(other.size_) {}
  TaskText& operator=(TaskText&&) = delete;
  ~TaskText() {
    if (mapping_ != nullptr)
      munmap(mapping_, mappingSize_);
  }

  std::string_view text() const {
    if (mapping_ != nullptr)
      return std::string_view(static_cast<const char*>(mapping_), size_);
    return std::string_view(copy_.data(), copy_.size());
  }

 private:
  TaskText() = default;

  [[noreturn]] static void fail(const std::string& path, int error) {
    throw TaskFileError(
        placeMessage(path, "", std::string("cannot read the task file: ") + std::strerror(error)));
  }

  simdjson::padded_string copy_;
  void* mapping_ = nullptr;
  size_t mappingSize_ = 0;
  size_t size_ = 0;
};

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0)
      close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

TaskText TaskText::read(const std::string& path) {
  const FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0)
    fail(path, errno != 0 ? errno : ENOENT);
  struct stat status {};
  if (fstat(file.get(), &status) != 0)
    fail(path, errno);

  TaskText result;
  if (S_ISREG(status.st_mode) && status.st_size > 0) {
    // The file's pages, then zero pages for the padding: a region of the
    // whole size is reserved first and the file mapped over its start.
    const size_t size = static_cast<size_t>(status.st_size);
    const size_t pageSize = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t mappingSize = (size + kJsonPadding + pageSize - 1) / pageSize * pageSize;
    void* const region = mmap(nullptr, mappingSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (region == MAP_FAILED)
      throw std::bad_alloc();
    if (mmap(region, size, PROT_READ, MAP_PRIVATE | MAP_FIXED | MAP_POPULATE, file.get(), 0) ==
        MAP_FAILED) {
      const int error = errno;
      munmap(region, mappingSize);
      fail(path, error);
    }
    result.mapping_ = region;
    result.mappingSize_ = mappingSize;
    result.size_ = size;
    return result;
  }

  // Anything else (an empty file, a pipe, a directory) is read as it comes.
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t count = ::read(file.get(), buffer, sizeof buffer);
    if (count == 0)
      break;
    if (count < 0) {
      if (errno == EINTR)
        continue;
      fail(path, errno);
    }
    text.append(buffer, static_cast<size_t>(count));
  }
  result.copy_ = simdjson::padded_string(text);
  return result;
}

}  // namespace

// ---------------------------------------------------------------------------
// The reader: walks the document once, fills the task's request and notes
// every problem with the format.

class TaskFileReader {
 public:
  TaskFileReader(TaskFile& task, const std::string& fileName)
      : task_(task), fileName_(fileName), problems_(fileName) {
    narrowToUtf16(std::filesystem::path(fileName).parent_path().string(), folder_);
  }

  // Reads the task object `root`; its problems wait for raise().
  void read(JsonCursor& root) {
    const JsonPath document;
    readObject(root, 1, document, Rank{}, 0, kTaskForm,
               [&](size_t member, JsonCursor& value, const Rank& rank) {
                 const JsonPath path = document.member(kTaskMembers[member]);
                 switch (member) {
                   case kTaskName:
                     task_.taskName_ = optionalText(value, 2, rank, path);
                     break;
                   case kFunctionName:
                     task_.functionName_ = optionalText(value, 2, rank, path);
                     break;
                   case kPreamble:
                     task_.preamble_ = optionalText(value, 2, rank, path);
                     break;
                   case kOutput: {
                     const std::optional<std::u16string> output =
                         optionalText(value, 2, rank, path);
                     if (output && !output->empty())
                       task_.outputPath_ = inTaskFolder(*output);
                     break;
                   }
                   case kSteps:
                     readList(value, 2, path, rank, 1,
                              [&](size_t i, JsonCursor& step, const Rank& stepRank, size_t slot) {
                                readStep(step, i, path.element(i), stepRank, slot);
                              });
                     break;
                   case kInputs:
                     readBindings(value, path, rank, task_.inputs_);
                     break;
                   case kOutputs:
                     readBindings(value, path, rank, task_.outputs_);
                     break;
                 }
               });
  }

  // The first problem, if there is one, as a TaskFileError.
  void raise() const { problems_.raise(); }

  // Points the records at one another once every array has its final size.
  void linkRequest() {
    // Every value record has its VARIANT at the same position.
    for (size_t i = 0; i < task_.stepValues_.size(); ++i) {
      task_.stepValues_[i].value = &task_.values_[i];
    }
    CodeGenRequestValue* values = task_.stepValues_.data();
    CodeGenRequestLink* links = task_.stepLinks_.data();
    for (CodeGenRequestStep& step : task_.steps_) {
      step.values = step.valueCount == 0 ? nullptr : values;
      step.links = step.linkCount == 0 ? nullptr : links;
      values += step.valueCount;
      links += step.linkCount;
    }
    CodeGenRequest& request = task_.request_;
    request.steps = task_.steps_.empty() ? nullptr : task_.steps_.data();
    request.stepCount = static_cast<uint32_t>(task_.steps_.size());
    request.outputs = task_.outputs_.empty() ? nullptr : task_.outputs_.data();
    request.outputCount = static_cast<uint32_t>(task_.outputs_.size());
    request.inputs = task_.inputs_.empty() ? nullptr : task_.inputs_.data();
    request.inputCount = static_cast<uint32_t>(task_.inputs_.size());
  }

 private:
  // ----- Objects and lists.

  // The members of an object of the given form, each handed to
  // read(k, value, rank) with the rank of its own problems.  `slot` is the
  // level of `rank` that tells this object's checks apart.
  template <typename ReadMember>
  void readObject(JsonCursor& object, size_t depth, const JsonPath& path, Rank rank, size_t slot,
                  const ObjectForm& form, ReadMember&& read) {
    FormMembers members(form);
    forEachMember(object, depth, members, [&](std::string_view name, JsonCursor& value) {
      const size_t k = members.current();
      if (k == form.names.size()) {
        skipValue(value, depth + 1);
        rank[slot] = kUnknownMember;
        problems_.note(rank, path.member(name), unknownMemberMessage(form.names));
        return;
      }
      rank[slot] = wrongMember(k);
      read(k, value, rank);
    });
    for (size_t k = 0; k < form.names.size(); ++k) {
      if ((form.required & 1u << k) != 0 && !members.given(k)) {
        rank[slot] = missingMember(k);
        problems_.note(rank, path, "missing \"" + std::string(form.names[k]) + "\"");
      }
    }
  }

  // An entry of a list that must be an object: false, and a problem noted,
  // when it is something else.
  bool isObject(JsonCursor& value, size_t depth, Rank rank, size_t slot, const JsonPath& path) {
    if (kindOf(value) == JsonKind::object)
      return true;
    rank[slot] = kNotAnObject;
    problems_.note(rank, path, "expected an object, found " + describe(valueOf(value, depth)));
    return false;
  }

  // Each element of the array at `path`, handed to read(i, element, rank,
  // slot) with the rank of its problems and the level for its own checks.
  template <typename ReadElement>
  void readList(JsonCursor& list, size_t depth, const JsonPath& path, Rank rank, size_t slot,
                ReadElement&& read) {
    if (kindOf(list) != JsonKind::array) {
      rank[slot] = kNotAList;
      problems_.note(rank, path, "expected an array, found " + describe(valueOf(list, depth)));
      return;
    }
    rank[slot] = kListEntries;
    forEachElement(list, depth, [&](size_t i, JsonCursor& element) {
      Rank elementRank = rank;
      elementRank[slot + 1] = static_cast<uint32_t>(i);
      read(i, element, elementRank, slot + 2);
    });
  }

  // ----- Members and their types.

  [[gnu::always_inline]] std::optional<std::string_view> stringMember(JsonCursor& value,
                                                                      size_t depth,
                                                                      const Rank& rank,
                                                                      const JsonPath& path) {
    if (kindOf(value) == JsonKind::string) [[likely]] {
      bool escaped = false;
      const std::string_view text = stringOf(value, &escaped);
      if (!escaped) [[likely]]
        return text;
      return checkedText(text, rank, path);
    }
    problems_.note(rank, path, "expected a string, found " + describe(valueOf(value, depth)));
    return std::nullopt;
  }

  // A name, a path or a text with a NUL would be cut short there.
  std::optional<std::string_view> checkedText(std::string_view text, const Rank& rank,
                                              const JsonPath& path) {
    if (text.find('\0') == std::string_view::npos)
      return text;
    problems_.note(rank, path,
                   "the text holds a NUL character (\\u0000), which would cut it short");
    return std::nullopt;
  }

  std::optional<std::u16string> optionalText(JsonCursor& value, size_t depth, const Rank& rank,
                                             const JsonPath& path) {
    const std::optional<std::string_view> text = stringMember(value, depth, rank, path);
    if (!text)
      return std::nullopt;
    return fromUtf8(*text);
  }

  uint32_t stepIndex(JsonCursor& value, size_t depth, const Rank& rank, const JsonPath& path) {
    // Most indexes are plain integers, which the parser reads and checks.
    uint64_t plain = 0;
    if (value.get_uint64().get(plain) == simdjson::SUCCESS && plain <= UINT32_MAX)
      return static_cast<uint32_t>(plain);
    JsonValue number;
    if (kindOf(value) == JsonKind::number) {
      const JsonNumberText text = numberTextOf(value);
      uint64_t index = 0;
      if (smallUnsigned(text, UINT32_MAX, index))
        return static_cast<uint32_t>(index);
      number = numberValue(text);
    } else {
      number = valueOf(value, depth);
    }
    if (number.kind != JsonValue::Kind::unsignedInteger || number.unsignedValue > UINT32_MAX) {
      problems_.note(rank, path,
                     "expected a step index (an integer from 0 to 4294967295), found " +
                         describeNumber(number));
      return 0;
    }
    return static_cast<uint32_t>(number.unsignedValue);
  }

  // A parameter value, read into the VARIANT at the position of its record
  // (the one added next), which the task owns from the start, so that it is
  // released whatever happens next.
  [[gnu::always_inline]] void readValue(JsonCursor& cursor, size_t depth, const JsonPath& path,
                                        const Rank& rank) {
    VARIANT& variant = newValue();
    switch (kindOf(cursor)) {
      case JsonKind::number: {
        const JsonNumberText number = numberTextOf(cursor);
        if (readPlainNumber(number, variant)) [[likely]]
          return;
        readWholeValue(numberValue(number), path, rank, variant);
        return;
      }
      case JsonKind::string: {
        const std::string_view text = stringOf(cursor);
        if (readPlainString(text, variant)) [[likely]]
          return;
        JsonValue value;
        value.kind = JsonValue::Kind::string;
        value.text = text;
        readWholeValue(value, path, rank, variant);
        return;
      }
      default:
        readWholeValue(valueOf(cursor, depth), path, rank, variant);
        return;
    }
  }

  void readWholeValue(const JsonValue& value, const JsonPath& path, const Rank& rank,
                      VARIANT& variant) {
    try {
      readTaskValue(value, path, fileName_, variant);
    } catch (const TaskFileError& error) {
      problems_.noteText(rank, error.what());
    }
  }

  VARIANT& newValue() {
    CCodeGenerator::roomForOneMore(task_.values_);
    VARIANT& variant = task_.values_.emplace_back();
    VariantInit(&variant);
    return variant;
  }

  // ----- Text that the request keeps.

  // Names recur (every step of a chain names the same function), so each
  // text is kept once and shared by the records that name it.  A field
  // mostly repeats its last text, which is tried before the table.
  struct Recent {
    std::string_view text;
    const char16_t* kept = nullptr;
  };
  enum class NameField {
    stepFunction,
    valueParameter,
    linkParameter,
    linkSource,
    bindingName,
    boundParameter,
  };
  static constexpr size_t kNameFields = 6;

  [[gnu::always_inline]] const char16_t* name(std::string_view text, NameField field) {
    const Recent& recent = recentNames_[static_cast<size_t>(field)];
    if (recent.kept != nullptr && sameText(recent.text, text)) [[likely]]
      return recent.kept;
    return keptName(text, field);
  }

  const char16_t* keptName(std::string_view text, NameField field) {
    Recent& recent = recentNames_[static_cast<size_t>(field)];
    const auto found = names_.find(text);
    const char16_t* kept = nullptr;
    if (found != names_.end()) {
      kept = found->second;
    } else {
      kept = names_.emplace(text, keep(fromUtf8(text))).first->second;
      task_.names_.push_back(kept);
      // The file's own spelling, for the places of values named by members.
      task_.places_.fileNames_.emplace(kept, std::string(text));
    }
    recent = {text, kept};
    return kept;
  }

  [[gnu::always_inline]] const char16_t* templatePath(std::string_view text) {
    if (recentTemplate_.kept != nullptr && sameText(recentTemplate_.text, text)) [[likely]]
      return recentTemplate_.kept;
    return keptTemplatePath(text);
  }

  const char16_t* keptTemplatePath(std::string_view text) {
    const auto found = templatePaths_.find(text);
    const char16_t* const kept =
        found != templatePaths_.end()
            ? found->second
            : templatePaths_.emplace(text, keep(inTaskFolder(fromUtf8(text)))).first->second;
    recentTemplate_ = {text, kept};
    return kept;
  }

  const char16_t* keep(std::u16string text) { return task_.keep(std::move(text)); }

  // Relative paths start in the task file's folder.  The joined path is
  // tidied ("tasks/../out/x.c" becomes "out/x.c"), so that messages show
  // where files really are.
  std::u16string inTaskFolder(const std::u16string& path) const {
    if (folder_.empty() || (!path.empty() && path[0] == u'/'))
      return path;
    const std::u16string joinedPath = folder_ + (folder_.back() == u'/' ? u"" : u"/") + path;
    try {
      return std::filesystem::path(joinedPath).lexically_normal().u16string();
    } catch (const std::exception&) {
      return joinedPath;  // a name the file system's encoding cannot hold stays as it is
    }
  }

  // ----- Steps, links, inputs and outputs.

  void readStep(JsonCursor& step, size_t i, const JsonPath& path, Rank rank, size_t slot) {
    if (!isObject(step, 3, rank, slot, path))
      return;
    std::string_view templateText;
    std::string_view function;
    uint32_t valueCount = 0;
    uint32_t linkCount = 0;
    readObject(step, 3, path, rank, slot, kStepForm,
               [&](size_t member, JsonCursor& value, const Rank& memberRank) {
                 const JsonPath memberPath = path.member(kStepMembers[member]);
                 switch (member) {
                   case kTemplate:
                     templateText = stringMember(value, 4, memberRank, memberPath).value_or("");
                     break;
                   case kFunction:
                     function = stringMember(value, 4, memberRank, memberPath).value_or("");
                     break;
                   case kValues:
                     valueCount = readValues(value, i, memberPath, memberRank, slot + 1);
                     break;
                   case kLinks:
                     linkCount = readLinks(value, memberPath, memberRank, slot + 1);
                     break;
                 }
               });
    CCodeGenerator::roomForOneMore(task_.steps_);
    task_.steps_.push_back({0, templatePath(templateText), name(function, NameField::stepFunction),
                            nullptr, nullptr, valueCount, linkCount});
  }

  // Either {"name": value, ...} or [{"parameter": name, "value": value}, ...];
  // the order of the file is kept.
  uint32_t readValues(JsonCursor& values, size_t stepIndex, const JsonPath& path, Rank rank,
                      size_t slot) {
    const size_t before = task_.stepValues_.size();
    const JsonKind kind = kindOf(values);
    if (kind == JsonKind::object) {
      rank[slot] = kListEntries;
      size_t j = 0;
      forEachMember(values, 4, [&](std::string_view parameter, JsonCursor& value) {
        const JsonPath place = path.member(parameter);
        Rank valueRank = rank;
        valueRank[slot + 1] = static_cast<uint32_t>(j++);
        if (parameter.find('\0') != std::string_view::npos) {
          problems_.note(valueRank, place,
                         "the parameter's name holds a NUL character (\\u0000), which would cut it "
                         "short");
        }
        readValue(value, 5, place, valueRank);
        addValue(name(parameter, NameField::valueParameter));
      });
    } else if (kind == JsonKind::array) {
      rank[slot] = kListEntries;
      task_.places_.valueArraySteps_.push_back(static_cast<uint32_t>(stepIndex));
      forEachElement(values, 4, [&](size_t j, JsonCursor& entry) {
        Rank entryRank = rank;
        entryRank[slot + 1] = static_cast<uint32_t>(j);
        readValueEntry(entry, path.element(j), entryRank, slot + 2);
      });
    } else {
      rank[slot] = kNotAList;
      problems_.note(rank, path,
                     "expected an object of parameter values or an array of {\"parameter\", "
                     "\"value\"} entries, found " +
                         describe(valueOf(values, 4)));
    }
    return static_cast<uint32_t>(task_.stepValues_.size() - before);
  }

  void readValueEntry(JsonCursor& entry, const JsonPath& path, const Rank& rank, size_t slot) {
    if (!isObject(entry, 5, rank, slot, path))
      return;
    std::string_view parameter;
    bool hasValue = false;
    readObject(entry, 5, path, rank, slot, kValueForm,
               [&](size_t member, JsonCursor& value, const Rank& memberRank) {
                 const JsonPath memberPath = path.member(kValueMembers[member]);
                 if (member == kValueParameter) {
                   parameter = stringMember(value, 6, memberRank, memberPath).value_or("");
                 } else {
                   readValue(value, 6, memberPath, memberRank);
                   hasValue = true;
                 }
               });
    if (!hasValue)
      newValue();  // the entry is refused as missing its value; the records stay in step
    addValue(name(parameter, NameField::valueParameter));
  }

  // The record of the value just read into the last VARIANT; linkRequest
  // points it there.
  void addValue(const char16_t* parameter) {
    CCodeGenerator::roomForOneMore(task_.stepValues_);
    task_.stepValues_.push_back({0, parameter, nullptr});
  }

  uint32_t readLinks(JsonCursor& links, const JsonPath& path, const Rank& rank, size_t slot) {
    const size_t before = task_.stepLinks_.size();
    readList(links, 4, path, rank, slot,
             [&](size_t j, JsonCursor& link, const Rank& linkRank, size_t linkSlot) {
               const JsonPath linkPath = path.element(j);
               if (!isObject(link, 5, linkRank, linkSlot, linkPath))
                 return;
               std::string_view parameter;
               uint32_t fromStep = 0;
               std::string_view from;
               readObject(link, 5, linkPath, linkRank, linkSlot, kLinkForm,
                          [&](size_t member, JsonCursor& value, const Rank& memberRank) {
                            const JsonPath memberPath = linkPath.member(kLinkMembers[member]);
                            switch (member) {
                              case kLinkParameter:
                                parameter =
                                    stringMember(value, 6, memberRank, memberPath).value_or("");
                                break;
                              case kLinkFromStep:
                                fromStep = stepIndex(value, 6, memberRank, memberPath);
                                break;
                              case kLinkFrom:
                                from = stringMember(value, 6, memberRank, memberPath).value_or("");
                                break;
                            }
                          });
               CCodeGenerator::roomForOneMore(task_.stepLinks_);
               task_.stepLinks_.push_back({0, name(from, NameField::linkSource), fromStep,
                                           name(parameter, NameField::linkParameter)});
             });
    return static_cast<uint32_t>(task_.stepLinks_.size() - before);
  }

  void readBindings(JsonCursor& list, const JsonPath& path, const Rank& rank,
                    std::vector<CodeGenRequestBinding>& out) {
    readList(list, 2, path, rank, 1,
             [&](size_t j, JsonCursor& entry, const Rank& entryRank, size_t slot) {
               const JsonPath entryPath = path.element(j);
               if (!isObject(entry, 3, entryRank, slot, entryPath))
                 return;
               std::string_view bindingName;
               uint32_t step = 0;
               std::string_view parameter;
               readObject(
                   entry, 3, entryPath, entryRank, slot, kBindingForm,
                   [&](size_t member, JsonCursor& value, const Rank& memberRank) {
                     const JsonPath memberPath = entryPath.member(kBindingMembers[member]);
                     switch (member) {
                       case kBindingName:
                         bindingName = stringMember(value, 4, memberRank, memberPath).value_or("");
                         break;
                       case kBindingStep:
                         step = stepIndex(value, 4, memberRank, memberPath);
                         break;
                       case kBindingParameter:
                         parameter = stringMember(value, 4, memberRank, memberPath).value_or("");
                         break;
                     }
                   });
               CCodeGenerator::roomForOneMore(out);
               out.push_back({0, name(bindingName, NameField::bindingName),
                              name(parameter, NameField::boundParameter), step});
             });
  }

  TaskFile& task_;
  const std::string& fileName_;
  Problems problems_;
  std::u16string folder_;
  // Texts kept so far; the keys point into the document, which outlives the
  // reader.
  std::unordered_map<std::string_view, const char16_t*> names_;
  std::unordered_map<std::string_view, const char16_t*> templatePaths_;
  std::array<Recent, kNameFields> recentNames_{};
  Recent recentTemplate_;
};

// ---------------------------------------------------------------------------
// Places, written when asked for.

namespace {

std::string stepPath(size_t s) {
  std::string path = "steps";
  appendElement(path, s);
  return path;
}

const char* linkPartName(TaskPlaces::LinkPart part) {
  switch (part) {
    case TaskPlaces::LinkPart::link:
      return "";
    case TaskPlaces::LinkPart::parameter:
      return ".parameter";
    case TaskPlaces::LinkPart::fromStep:
      return ".fromStep";
    case TaskPlaces::LinkPart::from:
      return ".from";
  }
  return "";
}

std::string entryPath(const char* list, size_t k, TaskPlaces::EntryPart part) {
  std::string path = list;
  appendElement(path, k);
  switch (part) {
    case TaskPlaces::EntryPart::entry:
      break;
    case TaskPlaces::EntryPart::name:
      path += ".name";
      break;
    case TaskPlaces::EntryPart::step:
      path += ".step";
      break;
    case TaskPlaces::EntryPart::parameter:
      path += ".parameter";
      break;
  }
  return path;
}

}  // namespace

std::string TaskPlaces::step(size_t s) const {
  return stepPath(s);
}

std::string TaskPlaces::stepTemplate(size_t s) const {
  return stepPath(s) + ".template";
}

std::string TaskPlaces::stepFunction(size_t s) const {
  return stepPath(s) + ".function";
}

std::string TaskPlaces::valuePlace(size_t s, size_t i, const char* member) const {
  std::string path = stepPath(s) + ".values";
  if (std::binary_search(valueArraySteps_.begin(), valueArraySteps_.end(), s)) {
    appendElement(path, i);
    path += '.';
    path += member;
    return path;
  }
  if (s < request_.stepCount && i < request_.steps[s].valueCount) {
    const auto name = fileNames_.find(request_.steps[s].values[i].parameterName);
    if (name != fileNames_.end())
      appendMember(path, name->second);
  }
  return path;
}

std::string TaskPlaces::valueParameter(size_t s, size_t i) const {
  return valuePlace(s, i, "parameter");
}

std::string TaskPlaces::value(size_t s, size_t i) const {
  return valuePlace(s, i, "value");
}

std::string TaskPlaces::link(size_t s, size_t j, LinkPart part) const {
  std::string path = stepPath(s) + ".links";
  appendElement(path, j);
  path += linkPartName(part);
  return path;
}

std::string TaskPlaces::input(size_t k, EntryPart part) const {
  return entryPath("inputs", k, part);
}

std::string TaskPlaces::output(size_t k, EntryPart part) const {
  return entryPath("outputs", k, part);
}

// ---------------------------------------------------------------------------

namespace {

// Values whose destruction releases nothing: the scalars that hold no
// pointer.  Most values of a task are such, and are not cleared one by one.
bool releasesNothing(const VARIANT& value) {
  const VARTYPE type = value.vt;
  return type <= VT_DATE || type == VT_ERROR || type == VT_BOOL || type == VT_DECIMAL ||
         (type >= VT_I1 && type <= VT_UINT);
}

}  // namespace

TaskFile::~TaskFile() {
  for (VARIANT& value : values_) {
    if (!releasesNothing(value))
      VariantClear(&value);
  }
}

const char16_t* TaskFile::keep(std::u16string text) {
  strings_.push_back(std::move(text));
  return strings_.back().c_str();
}

std::unique_ptr<TaskFile> TaskFile::readText(std::string_view text, const std::string& path) {
  // The JSON grammar allows a byte order mark at the start.
  std::string_view json = text;
  if (json.substr(0, 3) == "\xEF\xBB\xBF")
    json.remove_prefix(3);
  const size_t start = json.find_first_not_of(" \t\n\r");
  try {
    if (start == std::string_view::npos || json[start] != '{') {
      // Not an object, and perhaps not JSON: the slow parse tells which.
      std::string rootKind;
      const std::string problem = jsonTextProblem(text, path, &rootKind);
      if (!problem.empty())
        throw TaskFileError(problem);
      throw TaskFileError(placeMessage(path, "", "expected a task object, found " + rootKind));
    }
    std::unique_ptr<TaskFile> task(new TaskFile());
    JsonTextReader document(json);
    TaskFileReader reader(*task, path);
    reader.read(document.root());
    document.finish();
    reader.raise();
    reader.linkRequest();
    return task;
  } catch (const JsonTextInvalid& invalid) {
    const std::string problem = jsonTextProblem(text, path);
    if (!problem.empty())
      throw TaskFileError(problem);
    // The slow parse takes a NUL byte outside strings for the end of the
    // text; a task file ends with its document, so whatever follows is an
    // error.
    const size_t nul = text.find('\0');
    if (nul != std::string_view::npos)
      throw TaskFileError(
          textPlaceMessage(text, nul, path, "a NUL byte after the end of the JSON document"));
    // Text that only the fast parser refuses, such as more than it can hold.
    throw TaskFileError(placeMessage(
        path, "",
        std::string("cannot read the task file: ") + simdjson::error_message(invalid.parserError)));
  }
}

std::unique_ptr<TaskFile> TaskFile::fromText(const std::string& text, const std::string& path) {
  const simdjson::padded_string padded(text);
  return readText(std::string_view(padded.data(), padded.size()), path);
}

std::unique_ptr<TaskFile> TaskFile::read(const std::string& path) {
  const TaskText text = TaskText::read(path);
  return readText(text.text(), path);
}

}  // namespace OrvekHost
