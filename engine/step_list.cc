#include "engine/step_list.h"

#include <new>

ParameterBinding* StepList::newBinding() {
  void* place = memory_.allocate(sizeof(ParameterBinding), alignof(ParameterBinding));
  auto* binding = new (place) ParameterBinding;
  binding->inListStore = true;
  return binding;
}

StepList::~StepList() {
  for (StepEntry& step : steps) {
    for (ParameterBinding* binding : step.bindings) {
      if (binding->inListStore) {
        binding->~ParameterBinding();  // its memory goes with the list's
      } else {
        delete binding;
      }
    }
    step.bindings.clear();
  }
}
