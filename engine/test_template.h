// Helpers for engine tests: a template parsed from text, configured values
// that release themselves, tasks built in a line, and a task planned and its
// steps written with the engine's own functions.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/generation_plan.h"
#include "engine/run_failures.h"
#include "engine/step_instantiation.h"
#include "engine/task.h"
#include "frontend/parse_template.h"
#include "model/lookup_table.h"
#include "platform/variant.h"

namespace CCodeGenerator::engine_testing {

// The file-level directives every test template starts with.
inline const std::string kErrorDirectives =
    "/*[[ ERROR_TYPE = \"int\", ERROR_VARNAME = \"error\", ERROR_MACRO = \"errChk\",\n"
    "     ERROR_LABEL = \"Error\" ]]*/\n";

// A template text written to step.c in a folder of its own and parsed; the
// folder is removed when the template goes.
class TemplateInFolder {
 public:
  explicit TemplateInFolder(const std::string& text) {
    std::string pattern = (std::filesystem::temp_directory_path() / "engine_test_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("cannot create a directory for a test template");
    }
    directory = pattern;
    const std::string path = (directory / "step.c").string();
    std::ofstream(path, std::ios::binary) << text;
    CCodeGenErrorManager errors;
    parsed = parseTemplate(path, errors);
    if (parsed == nullptr) {
      std::filesystem::remove_all(directory);
      errors.throwIfErrors();
    }
  }
  ~TemplateInFolder() {
    parsed.reset();
    std::filesystem::remove_all(directory);
  }
  TemplateInFolder(const TemplateInFolder&) = delete;
  TemplateInFolder& operator=(const TemplateInFolder&) = delete;

  std::filesystem::path directory;
  std::unique_ptr<const Template> parsed;
};

// Configured values, cleared when the pool goes; their addresses stay put.
class VariantPool {
 public:
  VariantPool() = default;
  ~VariantPool() {
    for (VARIANT& value : values) {
      VariantClear(&value);
    }
  }
  VariantPool(const VariantPool&) = delete;
  VariantPool& operator=(const VariantPool&) = delete;

  const VARIANT* integer(int32_t number) {
    VARIANT& value = fresh(VT_I4);
    value.lVal = number;
    return &value;
  }
  const VARIANT* real(double number) {
    VARIANT& value = fresh(VT_R8);
    value.dblVal = number;
    return &value;
  }
  const VARIANT* date(DATE when) {
    VARIANT& value = fresh(VT_DATE);
    value.date = when;
    return &value;
  }
  // A one-dimensional VT_R8 array from index 0.
  const VARIANT* reals(const std::vector<double>& numbers) {
    VARIANT& value = fresh(VT_ARRAY | VT_R8);
    value.parray = SafeArrayCreateVector(VT_R8, 0, static_cast<uint32_t>(numbers.size()));
    for (size_t i = 0; i < numbers.size(); ++i) {
      const int32_t index = static_cast<int32_t>(i);
      SafeArrayPutElement(value.parray, &index, &numbers[i]);
    }
    return &value;
  }
  // An array of three dimensions, which no literal can be written for.
  const VARIANT* cube() {
    VARIANT& value = fresh(VT_ARRAY | VT_I4);
    const SAFEARRAYBOUND bounds[3] = {{2, 0}, {2, 0}, {2, 0}};
    value.parray = SafeArrayCreate(VT_I4, 3, bounds);
    return &value;
  }

 private:
  VARIANT& fresh(VARTYPE type) {
    VARIANT& value = values.emplace_back();
    VariantInit(&value);
    value.vt = type;
    return value;
  }

  std::deque<VARIANT> values;
};

struct Link {
  std::string parameterName;
  uint32_t sourceStep = 0;
  std::string sourceName;
};

// A task built a record at a time, every step naming the test template.
class TaskBuilder {
 public:
  TaskBuilder() { task.templatePaths.push_back("step.c"); }

  TaskBuilder& addStep(const std::string& function,
                       std::initializer_list<std::pair<std::string, const VARIANT*>> values = {},
                       std::initializer_list<Link> links = {}) {
    TaskStep& step = task.steps.emplace_back();
    step.function = name(function);
    step.firstValue = static_cast<uint32_t>(task.values.size());
    for (const auto& [parameter, value] : values)
      task.values.push_back({name(parameter), value});
    step.valueCount = static_cast<uint32_t>(values.size());
    step.firstLink = static_cast<uint32_t>(task.links.size());
    for (const Link& link : links)
      task.links.push_back({name(link.parameterName), link.sourceStep, name(link.sourceName)});
    step.linkCount = static_cast<uint32_t>(links.size());
    return *this;
  }
  TaskBuilder& addInput(const std::string& functionParameter, uint32_t step,
                        const std::string& parameter) {
    task.inputs.push_back({name(functionParameter), name(parameter), step});
    return *this;
  }
  TaskBuilder& addOutput(const std::string& functionParameter, uint32_t step,
                         const std::string& parameter) {
    task.outputs.push_back({name(functionParameter), name(parameter), step});
    return *this;
  }

  Task task;

 private:
  NameId name(const std::string& text) {
    const auto [entry, isNew] = ids_.try_emplace(text, static_cast<NameId>(task.names.size()));
    if (isNew)
      task.names.push_back(text);
    return entry->second;
  }
  std::unordered_map<std::string, NameId> ids_;
};

// A task planned against a template and its steps written in order, as a
// run plans and writes them; fails as a run fails.
struct WrittenSteps {
  WrittenSteps(const TemplateInFolder& library, const Task& task,
               const LookupTable* table = nullptr)
      : plan(planGeneration(*library.parsed, task)), writing{plan, task, table, macro} {
    if (plan.failureBeforeWriting != kNoIndex)
      failRun(planFailureCause(*library.parsed, plan, task, plan.notes[plan.failureBeforeWriting]));
    for (uint32_t s = 0; s < plan.steps.size(); ++s)
      instantiateStep(writing, s, texts, scratch);
  }

  // "name->variable;" for each parameter of the step that has a variable.
  std::string variablesOf(uint32_t step) const {
    std::string text;
    for (const PlannedParameter& planned : plan.parametersOf(step)) {
      if (!planned.variable.empty())
        text += planned.parameter->name + "->" + std::string(planned.variable) + ";";
    }
    return text;
  }

  const std::string macro = "errChk";
  const GenerationPlan plan;
  const StepWriting writing;
  StepScratch scratch;
  StepTexts texts;
};

}  // namespace CCodeGenerator::engine_testing
