#include "engine/step_list.h"

StepList::~StepList() {
  for (StepEntry& step : steps) {
    for (ParameterBinding* binding : step.bindings)
      delete binding;
    step.bindings.clear();
  }
}
