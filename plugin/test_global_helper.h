// A host object for registration tests: it answers IhbwGlobalHelper (unless
// told not to), records the package it is told about and keeps a reference
// to each generator it accepts.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "plugin/hbw_interfaces.h"

namespace orvek_testing {

class TestGlobalHelper : public IhbwGlobalHelper {
 public:
  struct Package {
    GUID packageId;
    GUID secondId;
    std::u16string folder;
    std::u16string name;
    std::u16string webAddress;
    std::u16string vendor;
    VersionTriple triples[3];
  };

  // False makes the object a host without a helper: it answers IUnknown only.
  bool answersHelper = true;
  // False makes the helper accept generators without keeping a reference.
  bool keepsReferences = true;
  // The registration (counting from 0) refused with `refusal`.
  size_t refusedRegistration = SIZE_MAX;
  HRESULT refusal = E_FAIL;

  std::vector<Package> packages;
  std::vector<GUID> offeredClassIds;
  // The accepted generators, with one reference each when keepsReferences.
  std::vector<std::pair<GUID, IhbwCodeGenerator*>> generators;
  int references = 0;

  TestGlobalHelper() = default;
  TestGlobalHelper(const TestGlobalHelper&) = delete;
  TestGlobalHelper& operator=(const TestGlobalHelper&) = delete;
  ~TestGlobalHelper() { releaseGenerators(); }

  IUnknown* unknown() { return this; }

  // The accepted generator registered under `classId`, or null.
  IhbwCodeGenerator* generator(const GUID& classId) const {
    for (const auto& [id, generator] : generators) {
      if (id == classId)
        return generator;
    }
    return nullptr;
  }

  void releaseGenerators() {
    if (keepsReferences) {
      for (const auto& entry : generators)
        entry.second->Release();
    }
    generators.clear();
  }

  HRESULT QueryInterface(const GUID& iid, void** out) override {
    if (iid == IID_IUnknown || (answersHelper && iid == IID_IhbwGlobalHelper)) {
      *out = static_cast<IhbwGlobalHelper*>(this);
      ++references;
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  uint32_t AddRef() override { return static_cast<uint32_t>(++references); }
  uint32_t Release() override { return static_cast<uint32_t>(--references); }

  HRESULT RegisterCodeGenerator(const GUID* classId, IhbwCodeGenerator* generator) override {
    const size_t index = offeredClassIds.size();
    offeredClassIds.push_back(*classId);
    if (index == refusedRegistration)
      return refusal;
    if (keepsReferences)
      generator->AddRef();
    generators.emplace_back(*classId, generator);
    return S_OK;
  }

  HRESULT BeginPackage(const GUID* packageId, const GUID* secondId, const char16_t* folder,
                       const char16_t* name, const char16_t* webAddress, const char16_t* vendor,
                       VersionTriple first, VersionTriple second, VersionTriple third) override {
    packages.push_back(
        {*packageId, *secondId, folder, name, webAddress, vendor, {first, second, third}});
    return S_OK;
  }
};

}  // namespace orvek_testing
