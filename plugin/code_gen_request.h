// The generation request as the host lays it out.  Built for 32-bit x86 the
// records keep their fixed 32-bit layout; on 64-bit targets the pointers take
// their natural width and alignment.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/variant.h"

extern "C" {

// On 64-bit targets four bytes of padding follow reserved, so the record grows from 12 to 24
// bytes.
struct CodeGenRequestValue {
  uint32_t reserved;
  const char16_t* parameterName;
  VARIANT* value;
};

struct CodeGenRequestLink {
  uint32_t reserved;
  const char16_t* sourceName;
  uint32_t sourceStep;
  const char16_t* parameterName;
};

// The same size as CodeGenRequestLink on 32-bit x86, but the step number comes last here and third
// there, so the two cannot be read as each other.
struct CodeGenRequestBinding {
  uint32_t reserved;
  const char16_t* functionParameterName;
  const char16_t* parameterName;
  uint32_t step;
};

// The pointers are plain and the record frees nothing. The arrays' lengths are kept apart from
// them, in the two counts at the end.
struct CodeGenRequestStep {
  uint32_t reserved;
  const char16_t* templatePath;
  const char16_t* templateFunction;
  CodeGenRequestValue* values;
  CodeGenRequestLink* links;
  uint32_t valueCount;
  uint32_t linkCount;
};

// The three counts follow the three array pointers in the same order: steps, outputs, inputs.
struct CodeGenRequest {
  uint32_t reserved;
  CodeGenRequestStep* steps;
  CodeGenRequestBinding* outputs;
  CodeGenRequestBinding* inputs;
  uint32_t stepCount;
  uint32_t outputCount;
  uint32_t inputCount;
};

}  // extern "C"

#if defined(__i386__)
// Seven members of four bytes make 28. Adding, removing or moving a member stops the 32-bit build
// here, before a request could be read at wrong offsets.
static_assert(sizeof(CodeGenRequest) == 28 && offsetof(CodeGenRequest, steps) == 4 &&
              offsetof(CodeGenRequest, outputs) == 8 && offsetof(CodeGenRequest, inputs) == 12 &&
              offsetof(CodeGenRequest, stepCount) == 16 &&
              offsetof(CodeGenRequest, outputCount) == 20 &&
              offsetof(CodeGenRequest, inputCount) == 24);
static_assert(sizeof(CodeGenRequestStep) == 28 && offsetof(CodeGenRequestStep, templatePath) == 4 &&
              offsetof(CodeGenRequestStep, templateFunction) == 8 &&
              offsetof(CodeGenRequestStep, values) == 12 &&
              offsetof(CodeGenRequestStep, links) == 16 &&
              offsetof(CodeGenRequestStep, valueCount) == 20 &&
              offsetof(CodeGenRequestStep, linkCount) == 24);
static_assert(sizeof(CodeGenRequestValue) == 12 &&
              offsetof(CodeGenRequestValue, parameterName) == 4 &&
              offsetof(CodeGenRequestValue, value) == 8);
// Checking each offset as well as the size catches two swapped members, which would leave the
// total at 16.
static_assert(sizeof(CodeGenRequestLink) == 16 && offsetof(CodeGenRequestLink, sourceName) == 4 &&
              offsetof(CodeGenRequestLink, sourceStep) == 8 &&
              offsetof(CodeGenRequestLink, parameterName) == 12);
static_assert(sizeof(CodeGenRequestBinding) == 16 &&
              offsetof(CodeGenRequestBinding, functionParameterName) == 4 &&
              offsetof(CodeGenRequestBinding, parameterName) == 8 &&
              offsetof(CodeGenRequestBinding, step) == 12);
#endif
