// The engine's own copy of a generation request: the steps of one task, their
// configured values and links, and the generated function's inputs and outputs.
#pragma once

#include <cstdint>
#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <vector>

#include "model/large_buffers.h"
#include "platform/variant.h"

namespace CCodeGenerator {
class Parameter;
class TemplateFunction;
}  // namespace CCodeGenerator

struct StepValue {
  std::string parameterName;
  const VARIANT* value = nullptr;  // the host's value, read in place
};

struct StepLink {
  std::string sourceName;
  uint32_t sourceStep = 0;
  std::string parameterName;
};

struct FunctionBinding {
  std::string functionParameterName;
  std::string parameterName;
  uint32_t step = 0;
};

// One parameter of a step's template function and what the step passes for it.
struct ParameterBinding {
  const CCodeGenerator::Parameter* param = nullptr;  // not owned
  // The parameter's name, viewed where the parameter keeps it.
  std::string_view name;
  std::string varName;  // the variable holding the value; empty for literals and fed parameters
  ParameterBinding* sizeBinding = nullptr;
  ParameterBinding* arrayBinding = nullptr;
  ParameterBinding* source = nullptr;  // the feeding binding of an earlier step
  // The text the step passes for this parameter, so that a parameter fed from
  // a binding without a variable can pass the same literal or variable.
  std::string argument;
  // An output fed by a link writes into the feeding step's variable, which
  // its own step declares, initialises and releases.
  bool sharesSourceVariable = false;
  // A parameter bound to a parameter of the generated function; an output so
  // bound writes through that parameter and has no local of its own.
  bool boundToFunctionInput = false;
  // The last function input that stands for this parameter; set by
  // bindFunctionInputs, points into the step list's inputs.
  const FunctionBinding* functionInput = nullptr;
  // The step's configured value for this parameter, if any; set when the
  // step is instantiated.
  const StepValue* configuredValue = nullptr;
  // Made by StepList::newBinding, in the list's own memory; the list deletes
  // any other binding of its steps one by one.
  bool inListStore = false;
};

struct StepEntry {
  StepEntry() = default;
  // The template path, the values and the links in `memory`, which outlives
  // the entry (the step list's own, for the steps of a request).
  explicit StepEntry(std::pmr::memory_resource* memory)
      : templatePath(memory), values(memory), links(memory) {}

  std::pmr::string templatePath;
  std::string templateFunction;
  std::pmr::vector<StepValue> values;
  std::pmr::vector<StepLink> links;
  std::vector<ParameterBinding*> bindings;  // owned by the step list
  // The template function whose parameters the bindings are; set with them.
  const CCodeGenerator::TemplateFunction* function = nullptr;
};

struct StepList {
  StepList() = default;
  ~StepList();
  StepList(const StepList&) = delete;
  StepList& operator=(const StepList&) = delete;

  // A new binding that the list owns and releases with itself, made in its
  // memory, since every parameter of every step has one.
  ParameterBinding* newBinding();
  // `count` new bindings side by side, made as newBinding makes one.
  ParameterBinding* newBindings(size_t count);

  // Memory that the list releases all at once with itself, for the parts of
  // its steps that live as long as it does: every step has some, so they
  // are not allocated and released one by one.
  std::pmr::memory_resource* memory() { return &memory_; }

 private:
  // Declared first, so that it goes last.
  CCodeGenerator::Arena memory_;

 public:
  std::vector<StepEntry> steps;
  std::vector<FunctionBinding> outputs;
  std::vector<FunctionBinding> inputs;
};
