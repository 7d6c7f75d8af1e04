// Helpers for engine tests: a template parsed from text, configured values
// that release themselves, step lists built in a line, and the steps run the
// way the generation driver runs them.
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
#include <utility>
#include <vector>

#include "engine/function_assembly.h"
#include "engine/step_instantiation.h"
#include "engine/step_list.h"
#include "frontend/parse_template.h"
#include "model/lookup_table.h"
#include "model/unique_names.h"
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

  const TemplateFunction* function(const std::string& name) const {
    return parsed->templateFunction(name);
  }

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

// Appends a step with its values and links.
inline StepEntry& addStep(StepList& stepList, const std::string& templateFunction,
                          std::initializer_list<std::pair<std::string, const VARIANT*>> values = {},
                          std::initializer_list<Link> links = {}) {
  StepEntry& step = stepList.steps.emplace_back();
  step.templatePath = "step.c";
  step.templateFunction = templateFunction;
  for (const auto& [name, value] : values) {
    step.values.push_back(StepValue{name, value});
  }
  for (const Link& link : links) {
    step.links.push_back(StepLink{link.sourceName, link.sourceStep, link.parameterName});
  }
  return step;
}

inline void addInput(StepList& stepList, const std::string& functionParameterName, uint32_t step,
                     const std::string& parameterName) {
  stepList.inputs.push_back(FunctionBinding{functionParameterName, parameterName, step});
}

inline void addOutput(StepList& stepList, const std::string& functionParameterName, uint32_t step,
                      const std::string& parameterName) {
  stepList.outputs.push_back(FunctionBinding{functionParameterName, parameterName, step});
}

struct StepTexts {
  std::string localDeclarations;
  std::string initCode;
  std::string bodyCode;
  std::string discardCode;
};

// Binds and instantiates every step as the generation driver does, naming
// the variables in `names`: the error variable and the function inputs are
// names taken before the first step, and size parameters are added when the
// template asks for them.
inline StepTexts runSteps(UniqueNames& names, const TemplateInFolder& templateFile,
                          StepList& stepList, LookupTable* table = nullptr) {
  buildParameterBindings(*templateFile.parsed, stepList);
  if (templateFile.parsed->directive("AUTO_GEN_ARRAY_SIZE_PARAMS") != nullptr) {
    addArraySizeParameters(stepList);
  }
  bindFunctionInputs(stepList);
  names.reserveName("error");
  for (const FunctionBinding& input : stepList.inputs) {
    names.reserveName(input.functionParameterName);
  }
  StepTexts texts;
  for (unsigned i = 0; i < stepList.steps.size(); ++i) {
    instantiateStep(names, stepList.steps[i], i, table, 4, "errChk", texts.localDeclarations,
                    texts.initCode, texts.bodyCode, texts.discardCode);
  }
  return texts;
}

// Every test starts with name registries of its own, as a run does.
class EngineTest : public ::testing::Test {
 protected:
  UniqueNames names;
};

}  // namespace CCodeGenerator::engine_testing
