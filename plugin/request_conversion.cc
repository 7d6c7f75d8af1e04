#include "plugin/request_conversion.h"

#include <array>
#include <cstdint>

#include "model/large_buffers.h"
#include "model/sanitize_identifier.h"
#include "platform/narrow_text.h"

namespace CCodeGenerator {
namespace {

// The request's texts in the locale current when the conversion starts,
// whose codeset is looked at once for the whole request.  A host hands the
// same text of a name to every step that uses it, so conversions are kept by
// the text's address: within one request an address always holds the same
// text, and most names are converted once however many steps use them.
class TextConversion {
 public:
  // A file path, not a name: kept as it is.
  void text(const char16_t* text, std::pmr::string& out) {
    if (text == nullptr || text != lastPath_) {
      writer_.write(text, path_);
      lastPath_ = text;
    }
    out.assign(path_);
  }
  // Converted and made a C identifier.
  const std::string& identifier(const char16_t* text) {
    if (text == nullptr) {
      convert(text, uncached_);
      return uncached_;
    }
    CachedName& cached = cache_[slotOf(text)];
    if (cached.text != text) {
      convert(text, cached.name);
      cached.text = text;
    }
    return cached.name;
  }

 private:
  struct CachedName {
    const char16_t* text = nullptr;
    std::string name;
  };
  static constexpr size_t kCacheBits = 7;

  static size_t slotOf(const char16_t* text) {
    // Fibonacci hashing of the address; texts are at least 2-byte aligned.
    const auto address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(text) >> 1);
    return static_cast<size_t>((address * 0x9E3779B97F4A7C15ull) >> (64 - kCacheBits));
  }

  void convert(const char16_t* text, std::string& name) const {
    if (text != nullptr && writer_.writeAscii(text, name)) {
      sanitizeSingleByteIdentifier(name, identifierRule_);
    } else {
      writer_.write(text, name);
      sanitizeIdentifier(name);
    }
  }

  const NarrowTextWriter writer_;
  const SingleByteIdentifierRule identifierRule_;
  const char16_t* lastPath_ = nullptr;
  std::string path_;  // the text of lastPath_
  std::string uncached_;
  std::array<CachedName, size_t(1) << kCacheBits> cache_;
};

std::vector<FunctionBinding> convertBindings(TextConversion& convert,
                                             const CodeGenRequestBinding* bindings,
                                             uint32_t count) {
  std::vector<FunctionBinding> converted;
  reserveLarge(converted, count);
  for (uint32_t i = 0; i < count; ++i) {
    const CodeGenRequestBinding& binding = bindings[i];
    FunctionBinding& entry = converted.emplace_back();
    entry.functionParameterName = convert.identifier(binding.functionParameterName);
    entry.parameterName = convert.identifier(binding.parameterName);
    entry.step = binding.step;
  }
  return converted;
}

void convertStep(TextConversion& convert, const CodeGenRequestStep& step, StepEntry& entry) {
  convert.text(step.templatePath, entry.templatePath);
  entry.templateFunction = convert.identifier(step.templateFunction);

  entry.values.reserve(step.valueCount);
  for (uint32_t i = 0; i < step.valueCount; ++i) {
    StepValue& value = entry.values.emplace_back();
    value.parameterName = convert.identifier(step.values[i].parameterName);
    // The host's value is read in place when the step is instantiated.
    value.value = step.values[i].value;
  }

  entry.links.reserve(step.linkCount);
  for (uint32_t i = 0; i < step.linkCount; ++i) {
    StepLink& link = entry.links.emplace_back();
    link.sourceName = convert.identifier(step.links[i].sourceName);
    link.sourceStep = step.links[i].sourceStep;
    link.parameterName = convert.identifier(step.links[i].parameterName);
  }
}

}  // namespace

void toNarrow(const char16_t* text, std::string& out) {
  utf16ToNarrow(text, out);
}

StepList* convertRequest(const CodeGenRequest* request) {
  // Held until complete, so that a failure part way frees what was built.
  auto list = std::make_unique<StepList>();
  TextConversion convert;
  reserveLarge(list->steps, request->stepCount);
  for (uint32_t i = 0; i < request->stepCount; ++i) {
    convertStep(convert, request->steps[i], list->steps.emplace_back(list->memory()));
  }
  list->outputs = convertBindings(convert, request->outputs, request->outputCount);
  list->inputs = convertBindings(convert, request->inputs, request->inputCount);
  return list.release();
}

void freeStepList(StepList* list) {
  // The list's destructor deletes the parameter bindings of every step.
  delete list;
}

}  // namespace CCodeGenerator
