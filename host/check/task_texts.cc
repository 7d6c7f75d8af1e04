#include "host/check/task_texts.h"

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/task.h"
#include "host/task/task_file.h"
#include "model/c_identifier.h"
#include "model/name_conversion.h"
#include "platform/bstr.h"
#include "platform/narrow_text.h"
#include "platform/text/shortened.h"
#include "platform/text/unicode.h"
#include "platform/variant.h"

namespace OrvekHost {
namespace {

using LinkPart = TaskPlaces::LinkPart;
using EntryPart = TaskPlaces::EntryPart;

std::string shown(std::string_view text) {
  return "\"" + CCodeGenerator::shortenedForMessage(text) + "\"";
}

class TextCheck {
 public:
  TextCheck(const TaskFile& file, const std::string& taskFileName,
            CCodeGenerator::DiagnosticCollector& out)
      : file_(file),
        task_(file.task()),
        places_(file.places()),
        taskFileName_(taskFileName),
        out_(out),
        names_(task_.names.size(), kUnknown),
        paths_(task_.templatePaths.size(), kUnknown) {}

  void run(bool outputUsed) {
    member("taskName", file_.taskName());
    if (file_.functionName()) {
      const std::string problem = CCodeGenerator::functionNameProblem(*file_.functionName());
      if (!problem.empty())
        error("functionName", shown(*file_.functionName()) + " " + problem);
    }
    member("preamble", file_.preamble());
    if (outputUsed)
      member("output", file_.outputText());
    for (size_t s = 0; s < task_.steps.size(); ++s)
      step(s);
    entries(task_.inputs, false);
    entries(task_.outputs, true);
  }

 private:
  enum Known : uint8_t { kUnknown, kRepresented, kLost };

  void error(const std::string& path, const std::string& message) {
    out_.atPath(CCodeGenerator::Severity::kError, taskFileName_, path, message);
  }

  bool represents(std::string_view text) const { return conversion_.representsUtf8(text); }

  void text(const std::string& path, std::string_view value) {
    if (!represents(value))
      error(path, shown(value) + " " + unrepresentableTextReason());
  }

  void member(const char* name, const std::optional<std::string>& value) {
    if (value)
      text(name, *value);
  }

  // The JSON paths are made only for an error: a task has millions of
  // places, and nearly every text is fine.
  template <typename Path>
  void name(const Path& path, CCodeGenerator::NameId id) {
    if (names_[id] == kUnknown)
      names_[id] = represents(task_.names[id]) ? kRepresented : kLost;
    if (names_[id] == kLost)
      error(path(), shown(task_.names[id]) + " " + unrepresentableTextReason());
  }

  template <typename Path>
  void value(const Path& path, const VARIANT& variant) {
    if (!representsValue(variant))
      error(path(), "a string of the value " + unrepresentableTextReason());
  }

  // Every string of a value: itself, or each element of an array of
  // strings or of values.
  bool representsValue(const VARIANT& variant) const {
    if (variant.vt == VT_BSTR)
      return representsWide(variant.bstrVal);
    if ((variant.vt & VT_ARRAY) == 0 || variant.parray == nullptr)
      return true;
    const SAFEARRAY& array = *variant.parray;
    size_t count = array.cDims > 0 ? 1 : 0;
    for (uint16_t d = 0; d < array.cDims; ++d)
      count *= array.rgsabound[d].cElements;
    const VARTYPE element = variant.vt & VT_TYPEMASK;
    for (size_t i = 0; i < count; ++i) {
      if (element == VT_BSTR && !representsWide(static_cast<const BSTR*>(array.pvData)[i]))
        return false;
      if (element == VT_VARIANT && !representsValue(static_cast<const VARIANT*>(array.pvData)[i]))
        return false;
    }
    return true;
  }

  static bool representsWide(BSTR text) {
    if (text == nullptr)
      return true;
    std::string ignored;
    return utf16ToNarrow(std::u16string_view(text, SysStringLen(text)), ignored);
  }

  void step(size_t s) {
    const CCodeGenerator::TaskStep& step = task_.steps[s];
    if (paths_[step.templatePath] == kUnknown) {
      paths_[step.templatePath] =
          represents(task_.templatePaths[step.templatePath]) ? kRepresented : kLost;
      if (paths_[step.templatePath] == kLost)
        text(places_.stepTemplate(s), task_.templatePaths[step.templatePath]);
    }
    name([&] { return places_.stepFunction(s); }, step.function);
    const std::span<const CCodeGenerator::TaskValue> values = task_.valuesOf(step);
    for (size_t i = 0; i < values.size(); ++i) {
      name([&] { return places_.valueParameter(s, i); }, values[i].parameter);
      if (values[i].value != nullptr)
        value([&] { return places_.value(s, i); }, *values[i].value);
    }
    const std::span<const CCodeGenerator::TaskLink> links = task_.linksOf(step);
    for (size_t j = 0; j < links.size(); ++j) {
      name([&] { return places_.link(s, j, LinkPart::parameter); }, links[j].parameter);
      name([&] { return places_.link(s, j, LinkPart::from); }, links[j].from);
    }
  }

  void entries(const std::vector<CCodeGenerator::TaskEntry>& list, bool outputs) {
    for (size_t k = 0; k < list.size(); ++k) {
      const auto place = [&](EntryPart part) {
        return [&, part] { return outputs ? places_.output(k, part) : places_.input(k, part); };
      };
      name(place(EntryPart::name), list[k].name);
      name(place(EntryPart::parameter), list[k].parameter);
    }
  }

  const TaskFile& file_;
  const CCodeGenerator::Task& task_;
  const TaskPlaces& places_;
  const std::string& taskFileName_;
  CCodeGenerator::DiagnosticCollector& out_;
  const CCodeGenerator::NameConversion conversion_;
  std::vector<Known> names_;
  std::vector<Known> paths_;
};

}  // namespace

void checkTaskTexts(const TaskFile& task, const std::string& taskFileName, bool outputUsed,
                    CCodeGenerator::DiagnosticCollector& out) {
  TextCheck(task, taskFileName, out).run(outputUsed);
}

std::string commandLinePathProblem(const std::string& path) {
  std::u16string wide;
  if (narrowToUtf16(path, wide))
    return "";
  return "the path '" + path + "' " + unrepresentableTextReason();
}

}  // namespace OrvekHost
