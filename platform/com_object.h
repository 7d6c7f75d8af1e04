// Reference counting and QueryInterface for objects that hand one interface
// chain to a host.
//
// A class derives from CVxComObjectRoot and from its interface, names that
// interface as `PrimaryInterface` and lists the identifiers it answers in
// `kInterfaceIds` (in the order of its interface table, IID_IUnknown not
// included).  The creatable object is CVxComObject<Class>, which supplies
// QueryInterface, AddRef and Release:
//
//   class Widget : public CVxComObjectRoot, public IWidget2 {
//    public:
//     using PrimaryInterface = IWidget2;
//     static constexpr GUID kInterfaceIds[] = {IID_IWidget2, IID_IWidget};
//     ...
//   };
//   IWidget2* widget = new CVxComObject<Widget>();  // count 0
//
// A class that also implements a second, unrelated interface names it as
// `SecondaryInterface` and lists its identifiers in `kSecondaryInterfaceIds`;
// QueryInterface hands out that interface's pointer for them.  A class that
// answers only IID_IUnknown lists no identifiers (an empty std::array).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <utility>

#include "platform/com.h"
#include "platform/hresult.h"

// Holds the reference count.  The count changes with atomic increments and
// decrements and no lock, so references may be taken and dropped on any
// thread.
class CVxComObjectRoot {
 public:
  CVxComObjectRoot() = default;
  CVxComObjectRoot(const CVxComObjectRoot&) = delete;
  CVxComObjectRoot& operator=(const CVxComObjectRoot&) = delete;
  virtual ~CVxComObjectRoot() = default;

 protected:
  std::atomic<uint32_t> count_{0};
};

template <typename Class>
class CVxComObject final : public Class {
 public:
  using Interface = typename Class::PrimaryInterface;

  CVxComObject() = default;
  // For classes whose constructor takes arguments.
  template <typename... Arguments>
  explicit CVxComObject(Arguments&&... arguments) : Class(std::forward<Arguments>(arguments)...) {}

  // A destructor of the class that takes and drops a reference while the
  // object goes must not start its destruction a second time.
  ~CVxComObject() override { this->count_.store(1); }

  HRESULT QueryInterface(const GUID& iid, void** out) override {
    if (out == nullptr) {
      return E_POINTER;
    }
    *out = nullptr;
    if constexpr (requires { typename Class::SecondaryInterface; }) {
      if (listed(Class::kSecondaryInterfaceIds, iid)) {
        typename Class::SecondaryInterface* const secondary = this;
        secondary->AddRef();
        *out = secondary;
        return S_OK;
      }
    }
    if (iid != IID_IUnknown && !listed(Class::kInterfaceIds, iid)) {
      return E_NOINTERFACE;
    }
    Interface* const pointer = this;
    pointer->AddRef();
    *out = pointer;
    return S_OK;
  }

  uint32_t AddRef() override { return this->count_.fetch_add(1) + 1; }

  uint32_t Release() override {
    const uint32_t count = this->count_.fetch_sub(1) - 1;
    if (count == 0) {
      delete this;
    }
    return count;
  }

 private:
  template <typename Identifiers>
  static bool listed(const Identifiers& identifiers, const GUID& iid) {
    for (const GUID& identifier : identifiers) {
      if (iid == identifier) {
        return true;
      }
    }
    return false;
  }
};
