/*
 * Builds length-prefixed strings in single malloc blocks: SysAllocString counts the units up to
 * the NUL and hands over to SysAllocStringLen, while the length and free functions step back to
 * the prefix to read it or release the block.
 */
#include "platform/bstr.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kPrefixBytes = sizeof(uint32_t);

uint32_t* prefixOf(BSTR text) {
  return reinterpret_cast<uint32_t*>(text) - 1;
}

}  // namespace

extern "C" {

BSTR SysAllocString(const char16_t* text) {
  if (text == nullptr) {
    return nullptr;
  }
  uint32_t length = 0;
  while (text[length] != u'\0') {
    ++length;
  }
  return SysAllocStringLen(text, length);
}

BSTR SysAllocStringLen(const char16_t* text, uint32_t length) {
  // The byte length must fit the 32-bit prefix.
  if (length > (UINT32_MAX - kPrefixBytes - sizeof(char16_t)) / sizeof(char16_t)) {
    return nullptr;
  }
  const uint32_t byteLength = length * sizeof(char16_t);
  // The bound above keeps this sum within 32 bits too: the largest accepted length, 2147483644,
  // gives 4294967288 text bytes and 4294967294 in all.
  void* block = std::malloc(kPrefixBytes + byteLength + sizeof(char16_t));
  if (block == nullptr) {
    return nullptr;
  }
  *static_cast<uint32_t*>(block) = byteLength;
  BSTR result = reinterpret_cast<BSTR>(static_cast<char*>(block) + kPrefixBytes);
  if (text != nullptr) {
    std::memcpy(result, text, byteLength);
  } else {
    std::memset(result, 0, byteLength);
  }
  result[length] = u'\0';
  return result;
}

uint32_t SysStringLen(BSTR text) {
  return text == nullptr ? 0 : *prefixOf(text) / sizeof(char16_t);
}

uint32_t SysStringByteLen(BSTR text) {
  return text == nullptr ? 0 : *prefixOf(text);
}

void SysFreeString(BSTR text) {
  if (text != nullptr) {
    std::free(prefixOf(text));
  }
}

}  // extern "C"
