#include "host/task/task_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/task/json_place.h"
#include "host/task/json_text.h"
#include "host/task/task_value.h"
#include "model/large_buffers.h"
#include "platform/narrow_text.h"
#include "platform/regular_file.h"
#include "platform/text/unicode.h"

namespace OrvekHost {

using CCodeGenerator::NameId;
using CCodeGenerator::TaskEntry;

namespace {

// No text: an entry of the tables below that holds none.
constexpr uint32_t kNoText = UINT32_MAX;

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
    if (!first_ || rank < rank_)
      noteError(rank, TaskFileError::atPath(fileName_, path.text(), message));
  }
  void noteError(const Rank& rank, const TaskFileError& error) {
    if (!first_ || rank < rank_) {
      rank_ = rank;
      first_ = error;
    }
  }
  void raise() const {
    if (first_)
      throw *first_;
  }

 private:
  const std::string& fileName_;
  Rank rank_{};
  std::optional<TaskFileError> first_;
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

  // Reads the key of the member at `cursor` and the colon after it, adds
  // its name and tells which of the form's members it is: names.size() for
  // none of them.
  [[gnu::always_inline]] size_t add(JsonCursor& cursor) {
    // Files mostly write the members in the form's order: the one after the
    // last is tried first, against the key as the text writes it.  Matching
    // bytes followed by the closing quote are the whole key, which then has
    // no escape.
    const size_t next = current_ + 1;
    if (next < form_.names.size()) [[likely]] {
      const std::string_view expected = form_.names[next];
      const char* const key = cursor.keyCharacters();
      if (sameText(std::string_view(key, expected.size()), expected) &&
          key[expected.size()] == '"' && (given_ & 1u << next) == 0) [[likely]] {
        cursor.passKey(expected.size());
        current_ = next;
        given_ |= 1u << next;
        return next;
      }
    }
    name_ = cursor.key();
    addAny(name_);
    return current_;
  }
  // The name just added, when it is not the one expected next.
  std::string_view name() const { return name_; }
  bool given(size_t k) const { return (given_ & 1u << k) != 0; }
  bool givenAll(uint32_t members) const { return (given_ & members) == members; }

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
  std::string_view name_;
  std::unique_ptr<MemberNames> others_;  // names outside the form, rare
};

// Texts that a field of the file has held lately, each with its position in
// the task's table.  A field mostly repeats a few texts: a string is
// compared with the one of them that its first bytes pick, as the file
// writes it, before it is read at all.
class RecentTexts {
 public:
  // The position of the string whose characters start at `start`, just
  // after its quote in the padded text of the document, and its text, when
  // it is a recent text written without escapes; kNoText otherwise.
  [[gnu::always_inline]] uint32_t find(const char* start, std::string_view& text) {
    // The last text found or kept is tried first: a field of a chain of
    // steps mostly repeats one.
    if (matches(entries_[last_], start)) [[likely]] {
      text = entries_[last_].text;
      return entries_[last_].id;
    }
    uint64_t bytes = 0;
    std::memcpy(&bytes, start, 8);
    // The bytes of the string before its first quote or backslash.
    constexpr uint64_t kOnes = 0x0101010101010101;
    const uint64_t quotes = bytes ^ (kOnes * '"');
    const uint64_t backslashes = bytes ^ (kOnes * '\\');
    const uint64_t ends =
        (((quotes - kOnes) & ~quotes) | ((backslashes - kOnes) & ~backslashes)) & (kOnes << 7);
    if (ends != 0)
      bytes &= ((ends & -ends) >> 7) - 1;
    const size_t slot = slotOf(bytes);
    if (!matches(entries_[slot], start))
      return kNoText;
    last_ = slot;
    text = entries_[slot].text;
    return entries_[slot].id;
  }

  // The position of `text`, when it is a recent text; kNoText otherwise.
  [[gnu::always_inline]] uint32_t find(std::string_view text) const {
    if (entries_[last_].id != kNoText && sameText(entries_[last_].text, text)) [[likely]]
      return entries_[last_].id;
    const Entry& entry = entries_[slotOf(keyOf(text))];
    return entry.id != kNoText && sameText(entry.text, text) ? entry.id : kNoText;
  }

  // `text` stays while the reader lives.
  void remember(std::string_view text, uint32_t id) {
    // A text whose bytes may stand for it as the file writes it: short, and
    // without quotes or backslashes.
    const bool plain =
        text.size() <= kShortText && text.find_first_of("\"\\") == std::string_view::npos;
    last_ = slotOf(keyOf(text));
    entries_[last_] = {text, id, plain};
  }

 private:
  static constexpr size_t kShortText = 48;  // well within the padding
  static constexpr int kSlotBits = 3;

  struct Entry {
    std::string_view text;
    uint32_t id = kNoText;
    bool plain = false;
  };

  static uint64_t keyOf(std::string_view text) {
    uint64_t bytes = 0;
    if (text.size() >= 8) {
      std::memcpy(&bytes, text.data(), 8);
      return bytes;
    }
    for (size_t i = 0; i < text.size(); ++i) {
      bytes |= uint64_t{static_cast<unsigned char>(text[i])} << (8 * i);
    }
    return bytes;
  }
  static size_t slotOf(uint64_t key) {
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15) >> (64 - kSlotBits));
  }

  [[gnu::always_inline]] static bool matches(const Entry& entry, const char* start) {
    const size_t size = entry.text.size();
    return entry.plain && sameText(std::string_view(start, size), entry.text) && start[size] == '"';
  }

  std::array<Entry, size_t{1} << kSlotBits> entries_{};
  size_t last_ = 0;
};

// The names read so far, by their text in the document, in an open-addressed
// table: a task of many outputs has as many names.
class NameTable {
 public:
  // The position of `text` in the task's names: kNoText when the text is
  // new, to be set then.
  uint32_t& find(std::string_view text) {
    if (2 * (count_ + 1) > entries_.size())
      grow();
    const size_t hash = hashOf(text);
    const size_t mask = entries_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      Entry& entry = entries_[i];
      if (!entry.used) {
        entry = {text, hash, kNoText, true};
        ++count_;
        return entry.id;
      }
      if (entry.hash == hash && sameText(entry.text, text))
        return entry.id;
    }
  }

 private:
  struct Entry {
    std::string_view text;
    size_t hash = 0;
    uint32_t id = kNoText;
    bool used = false;
  };

  // Names are short: up to sixteen bytes two words hold them all.
  static size_t hashOf(std::string_view text) {
    const size_t size = text.size();
    if (size > 16)
      return std::hash<std::string_view>()(text);
    uint64_t first = 0;
    uint64_t last = 0;
    const char* const bytes = text.data();
    if (size >= 8) {
      std::memcpy(&first, bytes, 8);
      std::memcpy(&last, bytes + size - 8, 8);
    } else if (size >= 4) {
      uint32_t low = 0;
      uint32_t high = 0;
      std::memcpy(&low, bytes, 4);
      std::memcpy(&high, bytes + size - 4, 4);
      first = low;
      last = high;
    } else {
      for (size_t i = 0; i < size; ++i) {
        first |= uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * i);
      }
    }
    uint64_t mixed = (first ^ std::rotl(last, 29) ^ size) * 0x9E3779B97F4A7C15;
    mixed = (mixed ^ mixed >> 32) * 0xC2B2AE3D27D4EB4F;
    return static_cast<size_t>(mixed ^ mixed >> 29);
  }

  void grow() {
    std::vector<Entry> old(std::max<size_t>(64, 2 * entries_.size()));
    old.swap(entries_);
    const size_t mask = entries_.size() - 1;
    for (const Entry& entry : old) {
      if (!entry.used)
        continue;
      size_t i = entry.hash & mask;
      while (entries_[i].used) {
        i = (i + 1) & mask;
      }
      entries_[i] = entry;
    }
  }

  std::vector<Entry> entries_;
  size_t count_ = 0;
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
    return copy_.text();
  }

 private:
  TaskText() = default;

  [[noreturn]] static void fail(const std::string& path, int error) {
    fail(path, std::string(std::strerror(error)));
  }
  [[noreturn]] static void fail(const std::string& path, const std::string& reason) {
    throw TaskFileError::atPath(path, "", "cannot read the task file: " + reason);
  }

  PaddedText copy_;
  void* mapping_ = nullptr;
  size_t mappingSize_ = 0;
  size_t size_ = 0;
};

TaskText TaskText::read(const std::string& path) {
  // Only a regular file within the size limit: a FIFO or a device would
  // block the run or feed it without end.
  const CCodeGenerator::RegularFile file(path);
  if (!file.isOpen())
    fail(path, file.reason());

  TaskText result;
  if (file.size() == 0) {
    result.copy_ = PaddedText(std::string_view());
    return result;
  }
  // The file's pages, then zero pages for the padding: a region of the
  // whole size is reserved first and the file mapped over its start.
  const auto size = static_cast<size_t>(file.size());
  const size_t pageSize = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t mappingSize = (size + kJsonPadding + pageSize - 1) / pageSize * pageSize;
  void* const region = mmap(nullptr, mappingSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (region == MAP_FAILED)
    throw std::bad_alloc();
  if (mmap(region, size, PROT_READ, MAP_PRIVATE | MAP_FIXED | MAP_POPULATE, file.descriptor(), 0) ==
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

}  // namespace

// ---------------------------------------------------------------------------
// The reader: walks the document once, fills the task and notes every
// problem with the format.

// The folder of a task file as the module would see it: the path's 8-bit
// text read as the locale's, a byte that is no character '?'; UTF-8.
static std::string taskFolder(const std::string& fileName) {
  std::u16string folder;
  narrowToUtf16(std::filesystem::path(fileName).parent_path().string(), folder);
  return CCodeGenerator::toUtf8(folder);
}

// Relative paths start in the task file's folder.  The joined path is tidied
// ("tasks/../out/x.c" becomes "out/x.c"), so that messages show where files
// really are.  UTF-8 holds '/' and '.' only as themselves, so the path is
// tidied as its UTF-16 text would be.
static std::string joinedToFolder(const std::string& folder, std::string_view path) {
  if (folder.empty() || (!path.empty() && path[0] == '/'))
    return std::string(path);
  std::string joinedPath = folder;
  if (folder.back() != '/')
    joinedPath += '/';
  joinedPath += path;
  return std::filesystem::path(joinedPath).lexically_normal().string();
}

class TaskFileReader {
 public:
  TaskFileReader(TaskFile& file, const std::string& fileName)
      : file_(file), task_(file.task_), fileName_(fileName), problems_(fileName) {
    folder_ = taskFolder(fileName);
  }

  // Reads the task object `root`; its problems wait for raise().
  void read(JsonCursor& root) {
    const JsonPath document;
    readObject(root, 1, document, Rank{}, 0, kTaskForm,
               [&](size_t member, JsonCursor& value, const Rank& rank) {
                 const JsonPath path = document.member(kTaskMembers[member]);
                 switch (member) {
                   case kTaskName:
                     // An empty name says no more than a missing one.
                     file_.taskName_ = optionalText(value, 2, rank, path);
                     if (file_.taskName_ && file_.taskName_->empty())
                       file_.taskName_.reset();
                     break;
                   case kFunctionName:
                     file_.functionName_ = optionalText(value, 2, rank, path);
                     break;
                   case kPreamble:
                     file_.preamble_ = optionalText(value, 2, rank, path);
                     break;
                   case kOutput: {
                     const std::optional<std::string_view> output =
                         stringMember(value, 2, rank, path);
                     if (output && !output->empty()) {
                       file_.outputText_ = std::string(*output);
                       file_.outputPath_ = inTaskFolder(*output);
                     }
                     break;
                   }
                   case kSteps:
                     readList(
                         value, 2, path, rank, 1,
                         [&](size_t i, JsonCursor & step, const Rank& stepRank, size_t slot)
                             __attribute__((always_inline)) {
                               readStep(step, i, path.element(i), stepRank, slot);
                             });
                     break;
                   case kInputs:
                     readBindings(value, path, rank, task_.inputs);
                     break;
                   case kOutputs:
                     readBindings(value, path, rank, task_.outputs);
                     break;
                 }
               });
  }

  // The first problem, if there is one, as a TaskFileError.
  void raise() const { problems_.raise(); }

  // Points each value record at its VARIANT, at the same position, once
  // the VARIANTs stay where they are.
  void linkValues() {
    for (size_t i = 0; i < task_.values.size(); ++i) {
      task_.values[i].value = &file_.values_[i];
    }
  }

 private:
  // ----- Objects and lists.

  // The members of the object at `path`, of the given form, each handed to
  // read(k, value, rank) with the rank of its own problems.  `slot` is the
  // level of `rank` that tells this object's checks apart.  False, and a
  // problem noted, when the value is something else.
  template <typename ReadMember>
  bool readObject(JsonCursor& value, size_t depth, const JsonPath& path, Rank rank, size_t slot,
                  const ObjectForm& form, ReadMember&& read) {
    if (depth > kMaxJsonNesting)
      throw JsonTextInvalid{};
    if (value.kind() != JsonKind::object) [[unlikely]] {
      rank[slot] = kNotAnObject;
      problems_.note(rank, path, "expected an object, found " + describe(valueOf(value, depth)));
      return false;
    }
    FormMembers members(form);
    if (value.openObject()) {
      do {
        const size_t k = members.add(value);
        if (k == form.names.size()) [[unlikely]] {
          skipValue(value, depth + 1);
          rank[slot] = kUnknownMember;
          problems_.note(rank, path.member(members.name()), unknownMemberMessage(form.names));
          continue;
        }
        rank[slot] = wrongMember(k);
        read(k, value, rank);
      } while (value.nextMember());
    }
    if (!members.givenAll(form.required)) [[unlikely]] {
      for (size_t k = 0; k < form.names.size(); ++k) {
        if ((form.required & 1u << k) != 0 && !members.given(k)) {
          rank[slot] = missingMember(k);
          problems_.note(rank, path, "missing \"" + std::string(form.names[k]) + "\"");
        }
      }
    }
    return true;
  }

  // Each element of the array at `path`, handed to read(i, element, rank,
  // slot) with the rank of its problems and the level for its own checks.
  template <typename ReadElement>
  void readList(JsonCursor& list, size_t depth, const JsonPath& path, Rank rank, size_t slot,
                ReadElement&& read) {
    if (depth > kMaxJsonNesting)
      throw JsonTextInvalid{};
    if (list.kind() != JsonKind::array) [[unlikely]] {
      rank[slot] = kNotAList;
      problems_.note(rank, path, "expected an array, found " + describe(valueOf(list, depth)));
      return;
    }
    rank[slot] = kListEntries;
    Rank elementRank = rank;
    uint32_t i = 0;
    if (!list.openArray())
      return;
    do {
      elementRank[slot + 1] = i;
      read(i++, list, elementRank, slot + 2);
    } while (list.nextElement());
  }

  // ----- Members and their types.

  [[gnu::always_inline]] std::optional<std::string_view> stringMember(JsonCursor& value,
                                                                      size_t depth,
                                                                      const Rank& rank,
                                                                      const JsonPath& path) {
    if (value.kind() == JsonKind::string) [[likely]] {
      bool escaped = false;
      const std::string_view text = value.string(&escaped);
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

  std::optional<std::string> optionalText(JsonCursor& value, size_t depth, const Rank& rank,
                                          const JsonPath& path) {
    const std::optional<std::string_view> text = stringMember(value, depth, rank, path);
    if (!text)
      return std::nullopt;
    return std::string(*text);
  }

  uint32_t stepIndex(JsonCursor& value, size_t depth, const Rank& rank, const JsonPath& path) {
    if (value.kind() == JsonKind::number) [[likely]] {
      const JsonNumberText text = value.number();
      uint64_t index = 0;
      if (smallUnsigned(text, UINT32_MAX, index)) [[likely]]
        return static_cast<uint32_t>(index);
      return notAStepIndex(numberValue(text), rank, path);
    }
    return notAStepIndex(valueOf(value, depth), rank, path);
  }

  uint32_t notAStepIndex(const JsonValue& number, const Rank& rank, const JsonPath& path) {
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
    switch (cursor.kind()) {
      case JsonKind::number: {
        const JsonNumberText number = cursor.number();
        if (readPlainNumber(number, variant)) [[likely]]
          return;
        readWholeValue(numberValue(number), path, rank, variant);
        return;
      }
      case JsonKind::string: {
        const std::string_view text = cursor.string();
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
      problems_.noteError(rank, error);
    }
  }

  VARIANT& newValue() {
    CCodeGenerator::roomForOneMore(file_.values_);
    VARIANT& variant = file_.values_.emplace_back();
    VariantInit(&variant);
    return variant;
  }

  // ----- Texts of the task's tables.

  // Names recur (every step of a chain names the same function), so each
  // text is kept once and shared by the records that name it.  A field
  // mostly repeats a few texts, which are tried before the table.
  enum class NameField {
    stepFunction,
    valueParameter,
    linkParameter,
    linkSource,
    bindingName,
    boundParameter,
  };
  static constexpr size_t kNameFields = 6;

  // A string member that names something, kept.
  [[gnu::always_inline]] NameId nameMember(JsonCursor& value, size_t depth, const Rank& rank,
                                           const JsonPath& path, NameField field) {
    const uint32_t kept = recentText(value, recentNames_[static_cast<size_t>(field)]);
    if (kept != kNoText) [[likely]]
      return kept;
    // Not a recent text as the file writes it, so none at all, unless it has
    // escapes: the table has it, if anything.
    return keptName(stringMember(value, depth, rank, path).value_or(""), field);
  }

  // The same for the template file of a step.
  [[gnu::always_inline]] uint32_t templateMember(JsonCursor& value, size_t depth, const Rank& rank,
                                                 const JsonPath& path) {
    const uint32_t kept = recentText(value, recentTemplates_);
    if (kept != kNoText) [[likely]]
      return kept;
    return keptTemplatePath(stringMember(value, depth, rank, path).value_or(""));
  }

  // The position of the string at `value` when it is one of the recent
  // texts, which is then read; kNoText otherwise.
  [[gnu::always_inline]] static uint32_t recentText(JsonCursor& value, RecentTexts& recent) {
    const char* const token = value.here();
    std::string_view text;
    if (*token != '"')
      return kNoText;
    const uint32_t kept = recent.find(token + 1, text);
    if (kept == kNoText)
      return kNoText;
    value.passString(text.size());
    return kept;
  }

  // Whether the string whose characters start at `start` is a recent text
  // of the field, which `kept` and `text` are then set to.
  [[gnu::always_inline]] bool isRecentName(const char* start, NameField field, NameId& kept,
                                           std::string_view& text) {
    kept = recentNames_[static_cast<size_t>(field)].find(start, text);
    return kept != kNoText;
  }

  [[gnu::always_inline]] NameId name(std::string_view text, NameField field) {
    const uint32_t kept = recentNames_[static_cast<size_t>(field)].find(text);
    if (kept != kNoText) [[likely]]
      return kept;
    return keptName(text, field);
  }

  NameId keptName(std::string_view text, NameField field) {
    uint32_t& kept = names_.find(text);
    if (kept == kNoText) {
      kept = static_cast<NameId>(task_.names.size());
      CCodeGenerator::roomForOneMore(task_.names);
      task_.names.emplace_back(text);
    }
    recentNames_[static_cast<size_t>(field)].remember(text, kept);
    return kept;
  }

  [[gnu::always_inline]] uint32_t templatePath(std::string_view text) {
    const uint32_t kept = recentTemplates_.find(text);
    if (kept != kNoText) [[likely]]
      return kept;
    return keptTemplatePath(text);
  }

  uint32_t keptTemplatePath(std::string_view text) {
    const auto [found, isNew] =
        templatePaths_.try_emplace(text, static_cast<uint32_t>(task_.templatePaths.size()));
    if (isNew)
      task_.templatePaths.push_back(inTaskFolder(text));
    recentTemplates_.remember(text, found->second);
    return found->second;
  }

  std::string inTaskFolder(std::string_view path) const { return joinedToFolder(folder_, path); }

  // ----- Steps, links, inputs and outputs.

  void readStep(JsonCursor& step, size_t i, const JsonPath& path, const Rank& rank, size_t slot) {
    uint32_t templateFile = kNoText;
    NameId function = kNoText;
    // The step's values and links are the runs read while it is read.
    const auto firstValue = static_cast<uint32_t>(task_.values.size());
    const auto firstLink = static_cast<uint32_t>(task_.links.size());
    const bool isStep = readObject(
        step, 3, path, rank, slot, kStepForm,
        [&](size_t member, JsonCursor & value, const Rank& memberRank)
            __attribute__((always_inline)) {
              const JsonPath memberPath = path.member(kStepMembers[member]);
              switch (member) {
                case kTemplate:
                  templateFile = templateMember(value, 4, memberRank, memberPath);
                  break;
                case kFunction:
                  function = nameMember(value, 4, memberRank, memberPath, NameField::stepFunction);
                  break;
                case kValues:
                  readValues(value, i, memberPath, memberRank, slot + 1);
                  break;
                case kLinks:
                  readLinks(value, memberPath, memberRank, slot + 1);
                  break;
              }
            });
    if (!isStep)
      return;
    CCodeGenerator::roomForOneMore(task_.steps);
    task_.steps.push_back({templateFile != kNoText ? templateFile : templatePath({}),
                           function != kNoText ? function : name({}, NameField::stepFunction),
                           firstValue, static_cast<uint32_t>(task_.values.size()) - firstValue,
                           firstLink, static_cast<uint32_t>(task_.links.size()) - firstLink});
  }

  // Either {"name": value, ...} or [{"parameter": name, "value": value}, ...];
  // the order of the file is kept.
  void readValues(JsonCursor& values, size_t stepIndex, const JsonPath& path, Rank rank,
                  size_t slot) {
    const JsonKind kind = values.kind();
    if (kind == JsonKind::object) [[likely]] {
      rank[slot] = kListEntries;
      Rank valueRank = rank;
      uint32_t j = 0;
      MemberNames names;
      if (!values.openObject())
        return;
      do {
        bool escaped = false;
        NameId parameter = kNoText;
        std::string_view text;
        if (isRecentName(values.keyCharacters(), NameField::valueParameter, parameter, text)) {
          values.passKey(text.size());
        } else {
          text = values.key(&escaped);
        }
        names.add(text);
        const JsonPath place = path.member(text);
        valueRank[slot + 1] = j++;
        if (escaped && text.find('\0') != std::string_view::npos) {
          problems_.note(valueRank, place,
                         "the parameter's name holds a NUL character (\\u0000), which would cut it "
                         "short");
        }
        readValue(values, 5, place, valueRank);
        addValue(parameter != kNoText ? parameter : keptName(text, NameField::valueParameter));
      } while (values.nextMember());
      return;
    }
    if (kind == JsonKind::array) {
      rank[slot] = kListEntries;
      file_.places_.valueArraySteps_.push_back(static_cast<uint32_t>(stepIndex));
      Rank entryRank = rank;
      uint32_t j = 0;
      if (!values.openArray())
        return;
      do {
        entryRank[slot + 1] = j;
        readValueEntry(values, path.element(j++), entryRank, slot + 2);
      } while (values.nextElement());
      return;
    }
    rank[slot] = kNotAList;
    problems_.note(rank, path,
                   "expected an object of parameter values or an array of {\"parameter\", "
                   "\"value\"} entries, found " +
                       describe(valueOf(values, 4)));
  }

  void readValueEntry(JsonCursor& entry, const JsonPath& path, const Rank& rank, size_t slot) {
    NameId parameter = kNoText;
    bool hasValue = false;
    const bool isEntry = readObject(
        entry, 5, path, rank, slot, kValueForm,
        [&](size_t member, JsonCursor & value, const Rank& memberRank)
            __attribute__((always_inline)) {
              const JsonPath memberPath = path.member(kValueMembers[member]);
              if (member == kValueParameter) {
                parameter = nameMember(value, 6, memberRank, memberPath, NameField::valueParameter);
              } else {
                readValue(value, 6, memberPath, memberRank);
                hasValue = true;
              }
            });
    if (!isEntry)
      return;
    if (!hasValue)
      newValue();  // the entry is refused as missing its value; the records stay in step
    addValue(parameter != kNoText ? parameter : name({}, NameField::valueParameter));
  }

  // The record of the value just read into the last VARIANT; linkValues
  // points it there.
  void addValue(NameId parameter) {
    CCodeGenerator::roomForOneMore(task_.values);
    task_.values.push_back({parameter, nullptr});
  }

  void readLinks(JsonCursor& links, const JsonPath& path, const Rank& rank, size_t slot) {
    readList(
        links, 4, path, rank, slot,
        [&](size_t j, JsonCursor & link, const Rank& linkRank, size_t linkSlot)
            __attribute__((always_inline)) {
              const JsonPath linkPath = path.element(j);
              NameId parameter = kNoText;
              uint32_t fromStep = 0;
              NameId from = kNoText;
              const bool isLink = readObject(
                  link, 5, linkPath, linkRank, linkSlot, kLinkForm,
                  [&](size_t member, JsonCursor & value,
                      const Rank& memberRank) __attribute__((always_inline)) {
                    const JsonPath memberPath = linkPath.member(kLinkMembers[member]);
                    switch (member) {
                      case kLinkParameter:
                        parameter =
                            nameMember(value, 6, memberRank, memberPath, NameField::linkParameter);
                        break;
                      case kLinkFromStep:
                        fromStep = stepIndex(value, 6, memberRank, memberPath);
                        break;
                      case kLinkFrom:
                        from = nameMember(value, 6, memberRank, memberPath, NameField::linkSource);
                        break;
                    }
                  });
              if (!isLink)
                return;
              CCodeGenerator::roomForOneMore(task_.links);
              task_.links.push_back(
                  {parameter != kNoText ? parameter : name({}, NameField::linkParameter), fromStep,
                   from != kNoText ? from : name({}, NameField::linkSource)});
            });
  }

  void readBindings(JsonCursor& list, const JsonPath& path, const Rank& rank,
                    std::vector<TaskEntry>& out) {
    readList(
        list, 2, path, rank, 1,
        [&](size_t j, JsonCursor & entry, const Rank& entryRank,
            size_t slot) __attribute__((always_inline)) {
          const JsonPath entryPath = path.element(j);
          NameId bindingName = kNoText;
          uint32_t step = 0;
          NameId parameter = kNoText;
          const bool isEntry = readObject(
              entry, 3, entryPath, entryRank, slot, kBindingForm,
              [&](size_t member, JsonCursor & value, const Rank& memberRank)
                  __attribute__((always_inline)) {
                    const JsonPath memberPath = entryPath.member(kBindingMembers[member]);
                    switch (member) {
                      case kBindingName:
                        bindingName =
                            nameMember(value, 4, memberRank, memberPath, NameField::bindingName);
                        break;
                      case kBindingStep:
                        step = stepIndex(value, 4, memberRank, memberPath);
                        break;
                      case kBindingParameter:
                        parameter =
                            nameMember(value, 4, memberRank, memberPath, NameField::boundParameter);
                        break;
                    }
                  });
          if (!isEntry)
            return;
          CCodeGenerator::roomForOneMore(out);
          out.push_back({bindingName != kNoText ? bindingName : name({}, NameField::bindingName),
                         parameter != kNoText ? parameter : name({}, NameField::boundParameter),
                         step});
        });
  }

  TaskFile& file_;
  CCodeGenerator::Task& task_;
  const std::string& fileName_;
  Problems problems_;
  std::string folder_;  // UTF-8
  // Texts kept so far; the keys point into the document, which outlives the
  // reader.
  NameTable names_;
  std::unordered_map<std::string_view, uint32_t> templatePaths_;
  std::array<RecentTexts, kNameFields> recentNames_{};
  RecentTexts recentTemplates_;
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
  if (s < task_.steps.size() && i < task_.steps[s].valueCount)
    appendMember(path, task_.name(task_.valuesOf(task_.steps[s])[i].parameter));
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
      const std::optional<TaskFileError> problem = jsonTextProblem(text, path, &rootKind);
      if (problem)
        throw *problem;
      throw TaskFileError::atPath(path, "", "expected a task object, found " + rootKind);
    }
    std::unique_ptr<TaskFile> task(new TaskFile());
    JsonCursor document(json);
    TaskFileReader reader(*task, path);
    reader.read(document);
    document.finish();
    reader.raise();
    reader.linkValues();
    return task;
  } catch (const JsonTextInvalid&) {
    const std::optional<TaskFileError> problem = jsonTextProblem(text, path);
    if (problem)
      throw *problem;
    // The slow parse takes a NUL byte outside strings for the end of the
    // text; a task file ends with its document, so whatever follows is an
    // error.
    const size_t nul = text.find('\0');
    if (nul != std::string_view::npos)
      throw TaskFileError::atText(text, nul, path, "a NUL byte after the end of the JSON document");
    // Text that the slow parse takes and the reader does not, which the
    // tests of the grammar show there is none of.
    throw TaskFileError::atPath(path, "", "cannot read the task file: its JSON text is refused");
  }
}

std::unique_ptr<TaskFile> TaskFile::fromText(const std::string& text, const std::string& path) {
  const PaddedText padded(text);
  return readText(padded.text(), path);
}

std::string TaskFile::pathInTaskFolder(const std::string& taskFilePath, std::string_view path) {
  return joinedToFolder(taskFolder(taskFilePath), path);
}

std::unique_ptr<TaskFile> TaskFile::read(const std::string& path) {
  const TaskText text = TaskText::read(path);
  return readText(text.text(), path);
}

}  // namespace OrvekHost
