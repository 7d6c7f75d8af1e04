#include "engine/step_list.h"

namespace {

constexpr size_t kBindingsPerBlock = 256;

}  // namespace

ParameterBinding* StepList::newBinding() {
  if (bindingBlocks_.empty() || bindingsInLastBlock_ == kBindingsPerBlock) {
    bindingBlocks_.push_back(std::make_unique<ParameterBinding[]>(kBindingsPerBlock));
    bindingsInLastBlock_ = 0;
  }
  ParameterBinding* binding = &bindingBlocks_.back()[bindingsInLastBlock_++];
  binding->inListStore = true;
  return binding;
}

StepList::~StepList() {
  for (StepEntry& step : steps) {
    for (ParameterBinding* binding : step.bindings) {
      if (!binding->inListStore)
        delete binding;
    }
    step.bindings.clear();
  }
}
