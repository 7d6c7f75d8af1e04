// A task as the engine takes it: the steps, the values and links configured
// for their parameters, and the parameters of the generated function.  Plain
// records that name things by small numbers into the task's own tables, so
// that a name that many steps use is kept, converted and compared once.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/variant.h"

namespace CCodeGenerator {

// A name of the task: the position of its text in Task::names.
using NameId = uint32_t;

// A value configured for a parameter of a step.
struct TaskValue {
  NameId parameter = 0;
  const VARIANT* value = nullptr;  // the owner's value, read in place; null for none
};

// A parameter of a step fed by the parameter `from` of step `fromStep`.
struct TaskLink {
  NameId parameter = 0;
  uint32_t fromStep = 0;
  NameId from = 0;
};

// A parameter of the generated function, `name`, standing for the
// parameter `parameter` of step `step`.
struct TaskEntry {
  NameId name = 0;
  NameId parameter = 0;
  uint32_t step = 0;
};

struct TaskStep {
  uint32_t templatePath = 0;  // the position of its text in Task::templatePaths
  NameId function = 0;        // the template function
  // The step's values and links: runs of Task::values and Task::links.
  uint32_t firstValue = 0;
  uint32_t valueCount = 0;
  uint32_t firstLink = 0;
  uint32_t linkCount = 0;
};

struct Task {
  // The texts of the names and of the template paths.  What encoding they
  // are in is the owner's to say: the engine takes the names as the C
  // identifiers that the request conversion makes of a host's names, and the
  // paths as 8-bit file names.
  std::vector<std::string> names;
  std::vector<std::string> templatePaths;

  std::vector<TaskStep> steps;
  std::vector<TaskValue> values;
  std::vector<TaskLink> links;
  std::vector<TaskEntry> inputs;
  std::vector<TaskEntry> outputs;

  std::string_view name(NameId id) const { return names[id]; }
  std::span<const TaskValue> valuesOf(const TaskStep& step) const {
    return std::span<const TaskValue>(values).subspan(step.firstValue, step.valueCount);
  }
  std::span<const TaskLink> linksOf(const TaskStep& step) const {
    return std::span<const TaskLink>(links).subspan(step.firstLink, step.linkCount);
  }
  const std::string& templatePathOf(const TaskStep& step) const {
    return templatePaths[step.templatePath];
  }
};

}  // namespace CCodeGenerator
