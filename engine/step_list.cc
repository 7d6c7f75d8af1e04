/*
 * Makes bindings by placement new in the list's arena, so the destructor has to end those by hand
 * and delete just the others.
 */
#include "engine/step_list.h"

#include <new>

ParameterBinding* StepList::newBinding() {
  return newBindings(1);
}

ParameterBinding* StepList::newBindings(size_t count) {
  void* place = memory_.allocateBytes(count * sizeof(ParameterBinding), alignof(ParameterBinding));
  auto* bindings = static_cast<ParameterBinding*>(place);
  for (size_t i = 0; i < count; ++i) {
    new (bindings + i) ParameterBinding;
    bindings[i].inListStore = true;
  }
  return bindings;
}

StepList::~StepList() {
  for (StepEntry& step : steps) {
    for (ParameterBinding* binding : step.bindings) {
      // A binding's strings may hold heap memory of their own, which releasing the arena alone
      // would leak.
      if (binding->inListStore) {
        binding->~ParameterBinding();  // its memory goes with the list's
      } else {
        delete binding;
      }
    }
    step.bindings.clear();
  }
}
