/*
 * Checks the memory layout of allocated strings and who may release them. The tests compare the
 * raw prefix and text with what the length functions report, go through empty, null and oversized
 * input, and pair the string functions with plain malloc and free in both directions.
 */
#include "platform/bstr.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Copies the prefix out of memory directly, so the check does not rest on the length functions
// under test.
uint32_t prefixOf(BSTR text) {
  uint32_t prefix = 0;
  std::memcpy(&prefix, reinterpret_cast<const char*>(text) - sizeof prefix, sizeof prefix);
  return prefix;
}

TEST(BstrTest, HoldsByteLengthPrefixTextAndTerminator) {
  const char16_t text[] = u"ab\0c";  // an embedded NUL is part of the text
  BSTR copy = SysAllocStringLen(text, 4);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(prefixOf(copy), 8u);
  EXPECT_EQ(SysStringLen(copy), 4u);
  EXPECT_EQ(SysStringByteLen(copy), 8u);
  // Five units are compared, so the terminator behind the four text units is checked as well.
  EXPECT_EQ(std::u16string(copy, 5), std::u16string(text, 4) + u'\0');
  SysFreeString(copy);
}

TEST(BstrTest, AllocStringCopiesUpToTerminator) {
  BSTR copy = SysAllocString(u"h\u00e9llo");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(SysStringLen(copy), 5u);
  EXPECT_EQ(std::u16string(copy), u"h\u00e9llo");
  SysFreeString(copy);

  // An empty text still gets a block with prefix 0 and a terminator, unlike null input, which
  // gives null.
  BSTR empty = SysAllocString(u"");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(SysStringLen(empty), 0u);
  EXPECT_EQ(empty[0], u'\0');
  SysFreeString(empty);
}

TEST(BstrTest, NullStrings) {
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(SysStringByteLen(nullptr), 0u);
  SysFreeString(nullptr);

  BSTR zeroed = SysAllocStringLen(nullptr, 3);
  ASSERT_NE(zeroed, nullptr);
  EXPECT_EQ(std::u16string(zeroed, 4), std::u16string(4, u'\0'));
  SysFreeString(zeroed);
}

TEST(BstrTest, FreesAcrossTheBoundaryWithPlainFree) {
  // A string of ours released as the other side does: free() on the prefix.
  BSTR ours = SysAllocString(u"ours");
  ASSERT_NE(ours, nullptr);
  std::free(reinterpret_cast<char*>(ours) - sizeof(uint32_t));

  // A string built by the other side with malloc, read and released by us.
  char* block = static_cast<char*>(std::malloc(sizeof(uint32_t) + 3 * sizeof(char16_t)));
  ASSERT_NE(block, nullptr);
  const uint32_t byteLength = 2 * sizeof(char16_t);
  std::memcpy(block, &byteLength, sizeof byteLength);
  const char16_t text[] = u"xy";
  // sizeof text is 6, two units and the terminator, while the prefix counts only the 4 text bytes.
  std::memcpy(block + sizeof(uint32_t), text, sizeof text);
  BSTR theirs = reinterpret_cast<BSTR>(block + sizeof(uint32_t));
  EXPECT_EQ(SysStringLen(theirs), 2u);
  SysFreeString(theirs);
}

TEST(BstrTest, RejectsLengthsBeyondThePrefix) {
  // 2147483647 units exceed the limit of 2147483644, and the call returns before it reads the
  // one-character source.
  EXPECT_EQ(SysAllocStringLen(u"x", UINT32_MAX / 2), nullptr);
}

}  // namespace
