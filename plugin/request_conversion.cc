#include "plugin/request_conversion.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "model/large_buffers.h"
#include "model/run_failure.h"
#include "platform/narrow_text.h"
#include "platform/text/shortened.h"
#include "platform/text/unicode.h"

namespace CCodeGenerator {
namespace {

// The request's texts in the task's tables, each distinct text once.  A
// host hands the same text of a name to every step that uses it, so
// conversions are kept by the text's address: within one request an address
// always holds the same text, and most names are converted once however many
// steps use them.
class TaskTables {
 public:
  TaskTables(const NameConversion& names, Task& task) : names_(names), task_(task) {}

  uint32_t path(const char16_t* text) {
    if (havePath_ && text == lastPath_)
      return lastPathId_;
    if (!names_.path(text, scratch_))
      failUnrepresentable("a template path", text);
    lastPathId_ = intern(scratch_, task_.templatePaths, paths_);
    lastPath_ = text;
    havePath_ = true;
    return lastPathId_;
  }

  NameId name(const char16_t* text) {
    if (text == nullptr) {
      names_.identifier(text, scratch_);
      return intern(scratch_, task_.names, nameIndex_);
    }
    CachedName& cached = cache_[slotOf(text)];
    if (cached.text != text) {
      if (!names_.identifier(text, scratch_))
        failUnrepresentable("a name", text);
      cached.id = intern(scratch_, task_.names, nameIndex_);
      cached.text = text;
    }
    return cached.id;
  }

 private:
  struct CachedName {
    const char16_t* text = nullptr;
    NameId id = 0;
  };
  static constexpr size_t kCacheBits = 7;

  // A text that would reach the generated code or a file name with '?'
  // for characters the locale cannot represent.
  [[noreturn]] static void failUnrepresentable(const char* what, const char16_t* text) {
    throw RunFailure(E_FAIL, std::string(what) + " of the request, \"" +
                                 shortenedForMessage(toUtf8(text)) + "\", " +
                                 unrepresentableTextReason());
  }

  static size_t slotOf(const char16_t* text) {
    // Fibonacci hashing of the address; texts are at least 2-byte aligned.
    const auto address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(text) >> 1);
    return static_cast<size_t>((address * 0x9E3779B97F4A7C15ull) >> (64 - kCacheBits));
  }

  // The position of `text` in `table`, added when it is new.
  static uint32_t intern(const std::string& text, std::vector<std::string>& table,
                         std::unordered_map<std::string, uint32_t>& index) {
    const auto [entry, isNew] = index.try_emplace(text, static_cast<uint32_t>(table.size()));
    if (isNew)
      table.push_back(text);
    return entry->second;
  }

  const NameConversion& names_;
  Task& task_;
  std::string scratch_;
  std::unordered_map<std::string, uint32_t> nameIndex_;
  std::unordered_map<std::string, uint32_t> paths_;
  const char16_t* lastPath_ = nullptr;
  uint32_t lastPathId_ = 0;
  bool havePath_ = false;
  std::array<CachedName, size_t(1) << kCacheBits> cache_;
};

void convertEntries(TaskTables& tables, const CodeGenRequestBinding* entries, uint32_t count,
                    std::vector<TaskEntry>& out) {
  reserveToFill(out, count);
  for (uint32_t i = 0; i < count; ++i) {
    const CodeGenRequestBinding& entry = entries[i];
    out.push_back({tables.name(entry.functionParameterName), tables.name(entry.parameterName),
                   entry.step});
  }
}

}  // namespace

Task convertRequest(const CodeGenRequest& request, const NameConversion& names) {
  Task task;
  TaskTables tables(names, task);
  size_t valueCount = 0;
  size_t linkCount = 0;
  for (uint32_t s = 0; s < request.stepCount; ++s) {
    valueCount += request.steps[s].valueCount;
    linkCount += request.steps[s].linkCount;
  }
  reserveToFill(task.steps, request.stepCount);
  reserveToFill(task.values, valueCount);
  reserveToFill(task.links, linkCount);
  for (uint32_t s = 0; s < request.stepCount; ++s) {
    const CodeGenRequestStep& step = request.steps[s];
    TaskStep& converted = task.steps.emplace_back();
    converted.templatePath = tables.path(step.templatePath);
    converted.function = tables.name(step.templateFunction);
    converted.firstValue = static_cast<uint32_t>(task.values.size());
    converted.valueCount = step.valueCount;
    for (uint32_t i = 0; i < step.valueCount; ++i) {
      // The host's value is read in place when the step is written.
      task.values.push_back({tables.name(step.values[i].parameterName), step.values[i].value});
    }
    converted.firstLink = static_cast<uint32_t>(task.links.size());
    converted.linkCount = step.linkCount;
    for (uint32_t i = 0; i < step.linkCount; ++i) {
      const CodeGenRequestLink& link = step.links[i];
      task.links.push_back(
          {tables.name(link.parameterName), link.sourceStep, tables.name(link.sourceName)});
    }
  }
  convertEntries(tables, request.outputs, request.outputCount, task.outputs);
  convertEntries(tables, request.inputs, request.inputCount, task.inputs);
  return task;
}

}  // namespace CCodeGenerator
