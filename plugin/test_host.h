// A host for tests of the module: a generation request built from plain values, and
// a code target that keeps the texts it receives and the failure cause.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/bstr.h"
#include "platform/narrow_text.h"
#include "platform/variant.h"
#include "plugin/code_gen_request.h"
#include "plugin/host_interfaces.h"

namespace orvek_testing {

// Owns every string, value and record that the request points at.
class TestRequest {
 public:
  struct Step {
    std::string templatePath;
    std::string function;
    std::vector<std::pair<std::string, VARIANT>> values;
    struct Link {
      std::string parameter;
      uint32_t fromStep;
      std::string from;
    };
    std::vector<Link> links;
  };
  struct Binding {
    std::string functionParameter;
    uint32_t step;
    std::string parameter;
  };

  std::vector<Step> steps;
  std::vector<Binding> inputs;
  std::vector<Binding> outputs;

  ~TestRequest() {
    for (Step& step : steps) {
      for (auto& value : step.values)
        VariantClear(&value.second);
    }
  }

  static VARIANT i4(int32_t value) {
    VARIANT v = ofType(VT_I4);
    v.lVal = value;
    return v;
  }
  static VARIANT r8(double value) {
    VARIANT v = ofType(VT_R8);
    v.dblVal = value;
    return v;
  }
  // The request frees the string with its values.
  static VARIANT bstr(const char16_t* text) {
    VARIANT v = ofType(VT_BSTR);
    v.bstrVal = SysAllocString(text);
    return v;
  }

  // The request records; valid while this object lives and is not changed.
  const CodeGenRequest* build() {
    requestSteps_.clear();
    requestValues_.clear();
    requestLinks_.clear();
    requestInputs_.clear();
    requestOutputs_.clear();
    for (Step& step : steps) {
      std::vector<CodeGenRequestValue> values;
      for (auto& [name, value] : step.values)
        values.push_back({0, wide(name), &value});
      std::vector<CodeGenRequestLink> links;
      for (const auto& link : step.links) {
        links.push_back({0, wide(link.from), link.fromStep, wide(link.parameter)});
      }
      requestValues_.push_back(std::move(values));
      requestLinks_.push_back(std::move(links));
    }
    for (size_t i = 0; i < steps.size(); ++i) {
      requestSteps_.push_back({0, wide(steps[i].templatePath), wide(steps[i].function),
                               requestValues_[i].data(), requestLinks_[i].data(),
                               static_cast<uint32_t>(requestValues_[i].size()),
                               static_cast<uint32_t>(requestLinks_[i].size())});
    }
    for (const Binding& b : inputs) {
      requestInputs_.push_back({0, wide(b.functionParameter), wide(b.parameter), b.step});
    }
    for (const Binding& b : outputs) {
      requestOutputs_.push_back({0, wide(b.functionParameter), wide(b.parameter), b.step});
    }
    request_ = {0,
                requestSteps_.data(),
                requestOutputs_.data(),
                requestInputs_.data(),
                static_cast<uint32_t>(requestSteps_.size()),
                static_cast<uint32_t>(requestOutputs_.size()),
                static_cast<uint32_t>(requestInputs_.size())};
    return &request_;
  }

 private:
  static VARIANT ofType(VARTYPE type) {
    VARIANT v;
    VariantInit(&v);
    v.vt = type;
    return v;
  }
  const char16_t* wide(const std::string& text) {
    std::u16string converted;
    narrowToUtf16(text, converted);
    strings_.push_back(converted);
    return strings_.back().c_str();
  }

  std::deque<std::u16string> strings_;  // stable addresses
  std::vector<std::vector<CodeGenRequestValue>> requestValues_;
  std::vector<std::vector<CodeGenRequestLink>> requestLinks_;
  std::vector<CodeGenRequestStep> requestSteps_;
  std::vector<CodeGenRequestBinding> requestInputs_;
  std::vector<CodeGenRequestBinding> requestOutputs_;
  CodeGenRequest request_{};
};

// Receives the texts; lives on the stack of a test, so the reference count
// only has to balance.
class TestCodeTarget : public IOrvekCodeTarget, public IOrvekHostExtensions {
 public:
  std::string taskName = "MyTask";
  std::string functionName = "MyFunction";
  std::string preamble;
  int32_t version = 700;
  std::string source;
  std::string header;
  int received = 0;
  std::string cause;
  int references = 0;

  IUnknown* unknown() { return static_cast<IOrvekCodeTarget*>(this); }

  HRESULT QueryInterface(const GUID& iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IOrvekCodeTarget) {
      *out = static_cast<IOrvekCodeTarget*>(this);
    } else if (iid == IID_IOrvekHostExtensions) {
      *out = static_cast<IOrvekHostExtensions*>(this);
    } else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    ++references;
    return S_OK;
  }
  uint32_t AddRef() override { return static_cast<uint32_t>(++references); }
  uint32_t Release() override { return static_cast<uint32_t>(--references); }
  HRESULT GetVersion(int32_t* out) override {
    *out = version;
    return S_OK;
  }
  HRESULT GetFunctionName(const char** out) override {
    *out = functionName.c_str();
    return S_OK;
  }
  HRESULT GetTaskName(const char** out) override {
    *out = taskName.c_str();
    return S_OK;
  }
  HRESULT GetFilePreamble(const char** out) override {
    *out = preamble.c_str();
    return S_OK;
  }
  HRESULT ReceiveSource(const char* text) override {
    source = text;
    ++received;
    return S_OK;
  }
  HRESULT ReceiveHeader(const char* text) override {
    header = text;
    ++received;
    return S_OK;
  }
  HRESULT ReportFailureCause(const char* text) override {
    cause = text;
    return S_OK;
  }
  HRESULT UseBareLineFeeds() override { return S_FALSE; }
};

}  // namespace orvek_testing
