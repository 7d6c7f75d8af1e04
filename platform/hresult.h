// 32-bit status codes as they cross the host boundary.
#pragma once

#include <cstdint>

using HRESULT = int32_t;

inline constexpr HRESULT S_OK = 0;
// Non-negative, so SUCCEEDED accepts it; only a comparison with S_OK tells the two apart.
inline constexpr HRESULT S_FALSE = 1;
// The top bit marks a failure: 0x80004001 becomes -2147467263 as an int32_t, which FAILED
// recognises by its sign.
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);

inline constexpr bool SUCCEEDED(HRESULT status) {
  return status >= 0;
}
inline constexpr bool FAILED(HRESULT status) {
  return status < 0;
}
