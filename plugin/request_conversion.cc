#include "plugin/request_conversion.h"

#include "model/large_buffers.h"
#include "model/sanitize_identifier.h"
#include "platform/narrow_text.h"

namespace CCodeGenerator {
namespace {

// The request's texts in the locale current when the conversion starts,
// whose codeset is looked at once for the whole request.
class TextConversion {
 public:
  // A file path, not a name: kept as it is.
  void text(const char16_t* text, std::pmr::string& out) const {
    writer_.write(text, scratch_);
    out.assign(scratch_);
  }
  // Converted and made a C identifier.
  std::string identifier(const char16_t* text) const {
    std::string name;
    if (text != nullptr && writer_.writeAscii(text, name)) {
      sanitizeSingleByteIdentifier(name, identifierRule_);
    } else {
      writer_.write(text, name);
      sanitizeIdentifier(name);
    }
    return name;
  }

 private:
  const NarrowTextWriter writer_;
  const SingleByteIdentifierRule identifierRule_;
  mutable std::string scratch_;  // reused from text to text
};

std::vector<FunctionBinding> convertBindings(const TextConversion& convert,
                                             const CodeGenRequestBinding* bindings,
                                             uint32_t count) {
  std::vector<FunctionBinding> converted;
  reserveLarge(converted, count);
  for (uint32_t i = 0; i < count; ++i) {
    const CodeGenRequestBinding& binding = bindings[i];
    FunctionBinding entry;
    entry.functionParameterName = convert.identifier(binding.functionParameterName);
    entry.parameterName = convert.identifier(binding.parameterName);
    entry.step = binding.step;
    converted.push_back(std::move(entry));
  }
  return converted;
}

StepEntry convertStep(const TextConversion& convert, const CodeGenRequestStep& step,
                      std::pmr::memory_resource* memory) {
  StepEntry entry(memory);
  convert.text(step.templatePath, entry.templatePath);
  entry.templateFunction = convert.identifier(step.templateFunction);

  entry.valueCount = step.valueCount;
  entry.values.reserve(step.valueCount);
  for (uint32_t i = 0; i < step.valueCount; ++i) {
    StepValue value;
    value.parameterName = convert.identifier(step.values[i].parameterName);
    // The host's value is read in place when the step is instantiated.
    value.value = step.values[i].value;
    entry.values.push_back(std::move(value));
  }

  entry.linkCount = step.linkCount;
  entry.links.reserve(step.linkCount);
  for (uint32_t i = 0; i < step.linkCount; ++i) {
    StepLink link;
    link.sourceName = convert.identifier(step.links[i].sourceName);
    link.sourceStep = step.links[i].sourceStep;
    link.parameterName = convert.identifier(step.links[i].parameterName);
    entry.links.push_back(std::move(link));
  }

  entry.bindingCount = 0;
  return entry;
}

}  // namespace

void toNarrow(const char16_t* text, std::string& out) {
  utf16ToNarrow(text, out);
}

StepList* convertRequest(const CodeGenRequest* request) {
  // Held until complete, so that a failure part way frees what was built.
  auto list = std::make_unique<StepList>();
  if (request == nullptr)
    return list.release();

  const TextConversion convert;
  list->stepCount = request->stepCount;
  reserveLarge(list->steps, request->stepCount);
  for (uint32_t i = 0; i < request->stepCount; ++i) {
    list->steps.push_back(convertStep(convert, request->steps[i], list->memory()));
  }
  list->outputCount = request->outputCount;
  list->outputs = convertBindings(convert, request->outputs, request->outputCount);
  list->inputCount = request->inputCount;
  list->inputs = convertBindings(convert, request->inputs, request->inputCount);
  return list.release();
}

void freeStepList(StepList* list) {
  // The list's destructor deletes the parameter bindings of every step.
  delete list;
}

}  // namespace CCodeGenerator
