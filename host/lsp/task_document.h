// An open task file: its text, where each of its values stands, and what
// the language server answers about it: the task reader's and the task
// check's findings at their places, completion of template functions and
// parameter names, hover, and definition in the template.
#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

#include "host/lsp/template_source.h"
#include "host/lsp/text_document.h"
#include "host/task/json_outline.h"

namespace OrvekHost {

class TaskDocument {
 public:
  explicit TaskDocument(TextDocument document);
  // The outline views the text, which stays where it is.
  TaskDocument(const TaskDocument&) = delete;
  TaskDocument& operator=(const TaskDocument&) = delete;

  void update(std::string text, int64_t version);
  const TextDocument& document() const { return document_; }
  // Whether a change of the template at `path` may change the findings.
  bool namesTemplate(const std::string& path) const;

  nlohmann::json diagnostics(TemplateSource& templates) const;
  nlohmann::json completion(size_t offset, TemplateSource& templates) const;
  nlohmann::json hover(size_t offset, TemplateSource& templates) const;
  nlohmann::json definition(size_t offset, TemplateSource& templates) const;

 private:
  // The template path and template function that step `step` names, as the
  // text has them now; nothing where the text names none.
  std::optional<std::string> templatePathOf(size_t step) const;
  std::optional<std::string> functionOf(size_t step) const;
  // What a place names: a step's function, or a parameter of a step.
  struct Subject {
    bool isFunction = false;
    bool inKey = false;  // the place is a member's key
    size_t step = 0;
    std::string name;  // the function or the parameter
    const JsonOutline::Node* node = nullptr;
    size_t wordStart = 0;  // of the text being typed at the place
  };
  std::optional<Subject> subjectAt(size_t offset) const;
  // The template function a subject is about (the function it names, or its
  // step's) and the template that defines it; a null function where the
  // text names none or the template defines none.
  struct SubjectFunction {
    LoadedTemplate loaded;
    const CCodeGenerator::TemplateFunction* function = nullptr;
  };
  SubjectFunction functionOf(const Subject& subject, TemplateSource& templates) const;
  // The integer of a member of `object`, as a step index.
  std::optional<size_t> stepNumber(const JsonOutline::Node& object, const char* key) const;

  TextDocument document_;
  std::unique_ptr<JsonOutline> outline_;  // of document_'s text
};

}  // namespace OrvekHost
