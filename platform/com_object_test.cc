#include "platform/com_object.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// The test identifiers differ only in their last byte, so a lookup that compared fewer than all 16
// bytes would confuse them.
constexpr GUID IID_IProbe = {
    0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};
constexpr GUID IID_IProbe2 = {
    0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x56}};
constexpr GUID IID_IUnlisted = {
    0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x57}};

class IProbe : public IUnknown {
 public:
  virtual int Ping() = 0;

 protected:
  // Protected and non-virtual: code holding the interface cannot delete through it, and the
  // destructor takes no slot in the table of operations.
  ~IProbe() = default;
};

class IProbe2 : public IProbe {
 protected:
  ~IProbe2() = default;
};

// Counts its destructions and the reference count its destructor saw.
class Probe : public CVxComObjectRoot, public IProbe2 {
 public:
  using PrimaryInterface = IProbe2;
  static constexpr GUID kInterfaceIds[] = {IID_IProbe2, IID_IProbe};

  // Static, because the tests read these values after the object is gone.
  static inline int destroyed = 0;
  static inline uint32_t countSeenByDestructor = 0;

  ~Probe() override {
    ++destroyed;
    countSeenByDestructor = count_.load();
  }
  int Ping() override { return 7; }
};

class ComObjectTest : public testing::Test {
 protected:
  void SetUp() override {
    Probe::destroyed = 0;
    Probe::countSeenByDestructor = 0;
  }
};

TEST_F(ComObjectTest, CountStartsAtZeroAndReleaseToZeroDestroysOnce) {
  IProbe2* const probe = new CVxComObject<Probe>();
  EXPECT_EQ(probe->AddRef(), 1u);
  EXPECT_EQ(probe->AddRef(), 2u);
  EXPECT_EQ(probe->Release(), 1u);
  EXPECT_EQ(Probe::destroyed, 0);
  EXPECT_EQ(probe->Release(), 0u);
  EXPECT_EQ(Probe::destroyed, 1);
  EXPECT_EQ(Probe::countSeenByDestructor, 1u);
}

TEST_F(ComObjectTest, QueryInterfaceAnswersIUnknownAndTheListedIdentifiers) {
  IProbe2* const probe = new CVxComObject<Probe>();
  probe->AddRef();
  for (const GUID& iid : {IID_IUnknown, IID_IProbe2, IID_IProbe}) {
    void* out = reinterpret_cast<void*>(1);
    ASSERT_EQ(probe->QueryInterface(iid, &out), S_OK);
    EXPECT_EQ(out, static_cast<void*>(probe));
    EXPECT_EQ(static_cast<IProbe*>(out)->Ping(), 7);
    EXPECT_EQ(probe->Release(), 1u);  // the query added exactly one reference
  }

  // Starting from a non-null value shows that the failed query itself clears the pointer.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(probe->QueryInterface(IID_IUnlisted, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(probe->QueryInterface(IID_IProbe, nullptr), E_POINTER);

  EXPECT_EQ(probe->Release(), 0u);
  EXPECT_EQ(Probe::destroyed, 1);
}

TEST_F(ComObjectTest, ReferencesFromManyThreadsBalance) {
  IProbe2* const probe = new CVxComObject<Probe>();
  // This reference keeps the count at 1 or more while the threads run; without it, one thread's
  // Release could reach 0 and delete the object under the others.
  probe->AddRef();
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([probe] {
      for (int i = 0; i < 20000; ++i)
        probe->AddRef();
      for (int i = 0; i < 20000; ++i)
        probe->Release();
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(Probe::destroyed, 0);
  EXPECT_EQ(probe->Release(), 0u);
  EXPECT_EQ(Probe::destroyed, 1);
}

constexpr GUID IID_IExtra = {
    0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x58}};

class IExtra : public IUnknown {
 public:
  virtual int Pong() = 0;

 protected:
  ~IExtra() = default;
};

// A probe that answers a second, unrelated interface and takes an argument.
class TwoFacedProbe : public CVxComObjectRoot, public IProbe, public IExtra {
 public:
  using PrimaryInterface = IProbe;
  static constexpr GUID kInterfaceIds[] = {IID_IProbe};
  using SecondaryInterface = IExtra;
  // QueryInterface searches this list before kInterfaceIds, and only in classes that name a
  // SecondaryInterface.
  static constexpr GUID kSecondaryInterfaceIds[] = {IID_IExtra};

  explicit TwoFacedProbe(int pong) : pong_(pong) {}
  int Ping() override { return 7; }
  int Pong() override { return pong_; }

 private:
  const int pong_;
};

TEST_F(ComObjectTest, ASecondInterfaceGetsItsOwnPointerAndSharesTheCount) {
  IProbe* const probe = new CVxComObject<TwoFacedProbe>(9);
  probe->AddRef();
  void* extra = nullptr;
  ASSERT_EQ(probe->QueryInterface(IID_IExtra, &extra), S_OK);
  // IExtra is a separate base with its own table pointer, so its address within the object differs
  // from that of IProbe.
  EXPECT_NE(extra, static_cast<void*>(probe));
  EXPECT_EQ(static_cast<IExtra*>(extra)->Pong(), 9);
  void* primary = nullptr;
  // Asked through the second interface, IID_IUnknown still gives the primary pointer, so a host
  // can tell that both belong to one object.
  ASSERT_EQ(static_cast<IExtra*>(extra)->QueryInterface(IID_IUnknown, &primary), S_OK);
  EXPECT_EQ(primary, static_cast<void*>(probe));
  // Three references on one count: the first, the second interface's, IUnknown's.
  EXPECT_EQ(static_cast<IExtra*>(extra)->Release(), 2u);
  EXPECT_EQ(probe->Release(), 1u);
  EXPECT_EQ(probe->Release(), 0u);
}

}  // namespace
