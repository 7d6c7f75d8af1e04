#include "host/lsp/task_document.h"

#include <algorithm>
#include <utility>

#include "frontend/diagnostic_record.h"
#include "host/check/task_check.h"
#include "host/lsp/diagnostic_json.h"
#include "host/lsp/file_uri.h"
#include "host/lsp/template_text.h"
#include "host/task/task_file.h"
#include "model/parameter.h"
#include "model/template_function.h"

namespace OrvekHost {

using nlohmann::json;
using Node = JsonOutline::Node;

namespace {

constexpr int kFunctionItem = 3;
constexpr int kFieldItem = 5;

json markdown(const std::string& text) {
  return {{"kind", "markdown"}, {"value", text}};
}

bool isMemberNamed(const Node& node, std::string_view key) {
  return node.isMember && node.key == key;
}

}  // namespace

TaskDocument::TaskDocument(TextDocument document) : document_(std::move(document)) {
  outline_ = std::make_unique<JsonOutline>(document_.text());
}

void TaskDocument::update(std::string text, int64_t version) {
  document_.replace(std::move(text), version);
  outline_ = std::make_unique<JsonOutline>(document_.text());
}

std::optional<std::string> TaskDocument::templatePathOf(size_t step) const {
  const Node* node = outline_->find("steps[" + std::to_string(step) + "].template");
  if (node == nullptr || node->kind != Node::Kind::string)
    return std::nullopt;
  return TaskFile::pathInTaskFolder(document_.path(), outline_->valueText(*node));
}

std::optional<std::string> TaskDocument::functionOf(size_t step) const {
  const Node* node = outline_->find("steps[" + std::to_string(step) + "].function");
  if (node == nullptr || node->kind != Node::Kind::string)
    return std::nullopt;
  return outline_->valueText(*node);
}

bool TaskDocument::namesTemplate(const std::string& path) const {
  const std::optional<std::string> first = templatePathOf(0);
  return first && *first == path;
}

std::optional<size_t> TaskDocument::stepNumber(const Node& object, const char* key) const {
  const Node* member = outline_->member(object, key);
  if (member == nullptr || member->kind != Node::Kind::scalar)
    return std::nullopt;
  const std::string digits = outline_->valueText(*member);
  if (digits.empty() || digits.size() > 9 ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return static_cast<size_t>(std::stoul(digits));
}

std::optional<TaskDocument::Subject> TaskDocument::subjectAt(size_t offset) const {
  const JsonOutline::Place place = outline_->at(offset);
  if (place.node == nullptr)
    return std::nullopt;
  const Node& node = *place.node;
  const Node* root = outline_->root();
  // The index of the step whose object `object` is.
  const auto stepIndex = [&](const Node* object) -> std::optional<size_t> {
    const Node* steps = object == nullptr ? nullptr : outline_->parent(*object);
    if (steps == nullptr || object->isMember || !isMemberNamed(*steps, "steps") ||
        outline_->parent(*steps) != root)
      return std::nullopt;
    return object->index;
  };
  Subject subject;
  subject.node = &node;
  subject.inKey = place.inKey;
  subject.wordStart = offset;
  const std::string& text = document_.text();
  if (place.inKey) {
    subject.wordStart = std::min<size_t>(offset, node.keyStart + (text[node.keyStart] == '"'));
  } else if (node.kind == Node::Kind::string) {
    subject.wordStart = std::min<size_t>(offset, node.start + 1);
  } else if (node.kind == Node::Kind::scalar) {
    subject.wordStart = node.start;
  }
  const Node* parent = outline_->parent(node);

  // A key of a step's values, or the place of a new one.
  const Node* values = place.inKey ? parent : (node.kind == Node::Kind::object ? &node : nullptr);
  if (values != nullptr && isMemberNamed(*values, "values")) {
    if (const std::optional<size_t> step = stepIndex(outline_->parent(*values))) {
      subject.step = *step;
      subject.name = place.inKey ? node.key : "";
      return subject;
    }
  }
  if (place.inKey || parent == nullptr)
    return std::nullopt;
  // A step's function.
  if (isMemberNamed(node, "function")) {
    if (const std::optional<size_t> step = stepIndex(parent)) {
      subject.isFunction = true;
      subject.step = *step;
      subject.name = outline_->valueText(node);
      return subject;
    }
    return std::nullopt;
  }
  // A parameter named in an entry of a list: the entry's object, its list
  // and what holds the list.
  if (!isMemberNamed(node, "parameter") && !isMemberNamed(node, "from"))
    return std::nullopt;
  const Node* list = outline_->parent(*parent);
  const Node* holder = list == nullptr ? nullptr : outline_->parent(*list);
  if (list == nullptr || holder == nullptr || parent->isMember)
    return std::nullopt;
  subject.name = outline_->valueText(node);
  if (holder == root && (isMemberNamed(*list, "inputs") || isMemberNamed(*list, "outputs")) &&
      node.key == "parameter") {
    const std::optional<size_t> step = stepNumber(*parent, "step");
    if (!step)
      return std::nullopt;
    subject.step = *step;
    return subject;
  }
  const std::optional<size_t> step = stepIndex(holder);
  if (!step)
    return std::nullopt;
  if (isMemberNamed(*list, "values") && node.key == "parameter") {
    subject.step = *step;
    return subject;
  }
  if (isMemberNamed(*list, "links")) {
    if (node.key == "parameter") {
      subject.step = *step;
      return subject;
    }
    const std::optional<size_t> fromStep = stepNumber(*parent, "fromStep");
    if (!fromStep)
      return std::nullopt;
    subject.step = *fromStep;
    return subject;
  }
  return std::nullopt;
}

json TaskDocument::diagnostics(TemplateSource& templates) const {
  json list = json::array();
  // The place of a JSON path: a member with its key, an element, or the
  // document's start when the text has nothing there.
  const auto rangeOf = [this](const std::string& path) {
    const Node* node = path.empty() ? nullptr : outline_->find(path);
    if (node == nullptr)
      return document_.range(0, 0);
    return document_.range(node->isMember ? node->keyStart : node->start, node->end);
  };
  const std::string& path = document_.path();
  std::unique_ptr<TaskFile> task;
  try {
    task = TaskFile::fromText(document_.text(), path);
  } catch (const TaskFileError& error) {
    CCodeGenerator::DiagnosticRecord record;
    record.file = path;
    record.message = error.problem();
    const json range = error.place() == TaskFileError::Place::kText
                           ? document_.range(error.offset(), error.offset() + 1)
                           : rangeOf(error.jsonPath());
    list.push_back(diagnosticJson(record, range));
    return list;
  }
  CCodeGenerator::DiagnosticCollector records;
  const bool templateHasErrors = checkTaskRecords(
                                     *task, path,
                                     [&templates](const std::string& templatePath,
                                                  CCodeGenerator::CCodeGenErrorManager& sink) {
                                       return templates.parse(templatePath, sink);
                                     },
                                     records) == TaskCheckOutcome::kTemplateErrors;
  for (const CCodeGenerator::DiagnosticRecord& record : records.records()) {
    // The template's own warnings are shown in the template.
    if (record.jsonPath.empty() && record.file != path)
      continue;
    list.push_back(diagnosticJson(record, rangeOf(record.jsonPath)));
  }
  if (templateHasErrors) {
    CCodeGenerator::DiagnosticRecord record;
    record.file = path;
    record.message = "the template file " + task->task().templatePathOf(task->task().steps[0]) +
                     " has errors, so no code can be generated from it";
    list.push_back(diagnosticJson(record, rangeOf(task->places().stepTemplate(0))));
  }
  return list;
}

json TaskDocument::completion(size_t offset, TemplateSource& templates) const {
  json items = json::array();
  const std::optional<Subject> subject = subjectAt(offset);
  if (!subject)
    return items;
  const std::optional<std::string> templatePath =
      templatePathOf(subject->step) ? templatePathOf(subject->step) : templatePathOf(0);
  if (!templatePath)
    return items;
  const LoadedTemplate loaded = templates.load(*templatePath);
  if (loaded.parsed == nullptr)
    return items;
  const Node& node = *subject->node;
  // What replaces the text typed so far: the name inside quotes, a quoted
  // name where there are none, a new member where a key goes.
  const bool betweenMembers = !subject->inKey && node.kind == Node::Kind::object;
  const bool quoted =
      subject->inKey ? document_.text()[node.keyStart] == '"' : node.kind == Node::Kind::string;
  const json range = document_.range(subject->wordStart, offset);
  const auto add = [&](const std::string& name, int kind, const std::string& detail,
                       const std::string& documentation) {
    const std::string newText = betweenMembers ? "\"" + name + "\": "
                                : quoted       ? name
                                               : "\"" + name + "\"";
    items.push_back({{"label", name},
                     {"kind", kind},
                     {"detail", detail},
                     {"documentation", markdown(documentation)},
                     {"textEdit", {{"range", range}, {"newText", newText}}}});
  };
  if (subject->isFunction) {
    for (const CCodeGenerator::TemplateFunction* function : loaded.parsed->templateFunctions())
      add(function->getName(), kFunctionItem, functionHeaderText(*function),
          functionMarkdown(*function));
    return items;
  }
  const std::optional<std::string> functionName = functionOf(subject->step);
  const CCodeGenerator::TemplateFunction* function =
      functionName ? loaded.parsed->templateFunction(*functionName) : nullptr;
  if (function == nullptr)
    return items;
  for (const CCodeGenerator::Parameter* parameter : function->parameters) {
    std::string declaration;
    parameter->appendDeclarationAsInTemplate(parameter->name, {}, declaration);
    add(parameter->name, kFieldItem, declaration, parameterMarkdown(*function, *parameter));
  }
  return items;
}

TaskDocument::SubjectFunction TaskDocument::functionOf(const Subject& subject,
                                                       TemplateSource& templates) const {
  SubjectFunction found;
  const std::optional<std::string> templatePath = templatePathOf(0);
  if (!templatePath)
    return found;
  found.loaded = templates.load(*templatePath);
  const std::optional<std::string> functionName =
      subject.isFunction ? std::optional<std::string>(subject.name) : functionOf(subject.step);
  if (found.loaded.parsed != nullptr && functionName)
    found.function = found.loaded.parsed->templateFunction(*functionName);
  return found;
}

json TaskDocument::hover(size_t offset, TemplateSource& templates) const {
  const std::optional<Subject> subject = subjectAt(offset);
  if (!subject || subject->name.empty())
    return nullptr;
  const CCodeGenerator::TemplateFunction* const function = functionOf(*subject, templates).function;
  if (function == nullptr)
    return nullptr;
  const Node& node = *subject->node;
  const json range = subject->inKey ? document_.range(node.keyStart, node.keyEnd)
                                    : document_.range(node.start, node.end);
  if (subject->isFunction)
    return {{"contents", markdown(functionMarkdown(*function))}, {"range", range}};
  const CCodeGenerator::Parameter* parameter = nullptr;
  if (!function->findParameter(subject->name, parameter))
    return nullptr;
  return {{"contents", markdown(parameterMarkdown(*function, *parameter))}, {"range", range}};
}

json TaskDocument::definition(size_t offset, TemplateSource& templates) const {
  json locations = json::array();
  const std::optional<Subject> subject = subjectAt(offset);
  if (!subject || subject->name.empty())
    return locations;
  const auto [loaded, function] = functionOf(*subject, templates);
  if (function == nullptr)
    return locations;
  const CCodeGenerator::Token* name = nullptr;
  if (subject->isFunction) {
    name = functionNameToken(*function);
  } else {
    const CCodeGenerator::Parameter* parameter = nullptr;
    if (function->findParameter(subject->name, parameter))
      name = parameterNameToken(*function, *parameter);
  }
  if (name == nullptr)
    return locations;
  const CCodeGenerator::TextPosition position = loaded.parsed->positionOf(*name);
  const size_t start = loaded.text->offsetOfLineColumn(position.line, position.column);
  locations.push_back({{"uri", loaded.text->uri()},
                       {"range", loaded.text->range(start, start + name->text.size())}});
  return locations;
}

}  // namespace OrvekHost
