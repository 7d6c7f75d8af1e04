#include "host/module/module_request.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "model/large_buffers.h"
#include "platform/text/unicode.h"

namespace OrvekHost {
namespace {

// Writes `text` as UTF-16 with a NUL at `out`, which has room for one unit
// per byte and the NUL (a character never takes more units than bytes),
// and returns where the next text goes.
char16_t* writeUtf16(std::string_view text, char16_t* out) {
  if (std::all_of(text.begin(), text.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    out = std::copy(text.begin(), text.end(), out);
  } else {
    const std::u16string wide = CCodeGenerator::fromUtf8(text);
    out = std::copy(wide.begin(), wide.end(), out);
  }
  *out++ = u'\0';
  return out;
}

template <typename T>
T* dataOrNull(std::vector<T>& records) {
  return records.empty() ? nullptr : records.data();
}

}  // namespace

ModuleRequest::ModuleRequest(const CCodeGenerator::Task& task) {
  size_t units = 0;
  for (const std::string& text : task.names)
    units += text.size() + 1;
  for (const std::string& text : task.templatePaths)
    units += text.size() + 1;
  texts_ = std::make_unique_for_overwrite<char16_t[]>(units);
  char16_t* next = texts_.get();
  names_.reserve(task.names.size());
  for (const std::string& text : task.names) {
    names_.push_back(next);
    next = writeUtf16(text, next);
  }
  templatePaths_.reserve(task.templatePaths.size());
  for (const std::string& text : task.templatePaths) {
    templatePaths_.push_back(next);
    next = writeUtf16(text, next);
  }

  // The runs of values and links stay where the task has them.
  CCodeGenerator::reserveToFill(values_, task.values.size());
  for (const CCodeGenerator::TaskValue& value : task.values) {
    // The module only reads the values; the record's pointer predates const.
    values_.push_back({0, names_[value.parameter], const_cast<VARIANT*>(value.value)});
  }
  CCodeGenerator::reserveToFill(links_, task.links.size());
  for (const CCodeGenerator::TaskLink& link : task.links)
    links_.push_back({0, names_[link.from], link.fromStep, names_[link.parameter]});
  CCodeGenerator::reserveToFill(steps_, task.steps.size());
  for (const CCodeGenerator::TaskStep& step : task.steps) {
    steps_.push_back({0, templatePaths_[step.templatePath], names_[step.function],
                      step.valueCount == 0 ? nullptr : values_.data() + step.firstValue,
                      step.linkCount == 0 ? nullptr : links_.data() + step.firstLink,
                      step.valueCount, step.linkCount});
  }
  const auto entries = [this](const std::vector<CCodeGenerator::TaskEntry>& from,
                              std::vector<CodeGenRequestBinding>& to) {
    to.reserve(from.size());
    for (const CCodeGenerator::TaskEntry& entry : from)
      to.push_back({0, names_[entry.name], names_[entry.parameter], entry.step});
  };
  entries(task.inputs, inputs_);
  entries(task.outputs, outputs_);

  request_.steps = dataOrNull(steps_);
  request_.stepCount = static_cast<uint32_t>(steps_.size());
  request_.outputs = dataOrNull(outputs_);
  request_.outputCount = static_cast<uint32_t>(outputs_.size());
  request_.inputs = dataOrNull(inputs_);
  request_.inputCount = static_cast<uint32_t>(inputs_.size());
}

}  // namespace OrvekHost
