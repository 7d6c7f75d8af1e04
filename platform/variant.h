// Tagged values and safe arrays as they cross the host boundary.
//
// The records keep the usual Automation memory layouts, so a host and this
// module can hand them to each other in place:
// - VARIANT: the 16-bit type tag `vt` at offset 0, three reserved 16-bit
//   words, the value at offset 8; a DECIMAL overlays the whole record with
//   its reserved first word on `vt`. 16 bytes on 32-bit x86, 24 on x86-64.
// - SAFEARRAY: a descriptor followed by one bound per dimension, the elements
//   in a separate block.
//
// Dimensions are numbered from 1 (SafeArrayGetLBound / GetUBound). An index
// vector holds one entry per dimension: entry 0 belongs to dimension 1, entry
// 1 to dimension 2, and so on, in the order in which the bounds were given to
// SafeArrayCreate. The elements are stored with the first index varying
// fastest. As is usual for this descriptor, `rgsabound` holds the bounds in
// reverse: rgsabound[cDims - d] describes dimension d.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/bstr.h"
#include "platform/hresult.h"

using VARTYPE = uint16_t;

inline constexpr VARTYPE VT_EMPTY = 0;
inline constexpr VARTYPE VT_NULL = 1;
inline constexpr VARTYPE VT_I2 = 2;
inline constexpr VARTYPE VT_I4 = 3;
inline constexpr VARTYPE VT_R4 = 4;
inline constexpr VARTYPE VT_R8 = 5;
inline constexpr VARTYPE VT_CY = 6;
inline constexpr VARTYPE VT_DATE = 7;
inline constexpr VARTYPE VT_BSTR = 8;
inline constexpr VARTYPE VT_ERROR = 10;
inline constexpr VARTYPE VT_BOOL = 11;
inline constexpr VARTYPE VT_VARIANT = 12;
inline constexpr VARTYPE VT_DECIMAL = 14;
inline constexpr VARTYPE VT_I1 = 16;
inline constexpr VARTYPE VT_UI1 = 17;
inline constexpr VARTYPE VT_UI2 = 18;
inline constexpr VARTYPE VT_UI4 = 19;
inline constexpr VARTYPE VT_I8 = 20;
inline constexpr VARTYPE VT_UI8 = 21;
inline constexpr VARTYPE VT_INT = 22;
inline constexpr VARTYPE VT_UINT = 23;
// Flags combined with an element type.
inline constexpr VARTYPE VT_ARRAY = 0x2000;
inline constexpr VARTYPE VT_BYREF = 0x4000;
inline constexpr VARTYPE VT_TYPEMASK = 0x0FFF;

// Failures of the safe array functions besides E_INVALIDARG and E_OUTOFMEMORY.
inline constexpr HRESULT DISP_E_BADVARTYPE = static_cast<HRESULT>(0x80020008u);
inline constexpr HRESULT DISP_E_BADINDEX = static_cast<HRESULT>(0x8002000Bu);
inline constexpr HRESULT DISP_E_ARRAYISLOCKED = static_cast<HRESULT>(0x8002000Du);

using VARIANT_BOOL = int16_t;
inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// Days since 30 December 1899; the fraction is the time of day.
using DATE = double;

// Currency: a 64-bit integer holding the amount times 10000.
struct CY {
  int64_t int64;
};

// A 96-bit unsigned integer (Hi32:Mid32:Lo32) divided by 10 to the power
// `scale` (0 to 28), negative when `sign` is DECIMAL_NEG.
struct DECIMAL {
  uint16_t wReserved;
  uint8_t scale;
  uint8_t sign;
  uint32_t Hi32;
  uint32_t Lo32;
  uint32_t Mid32;
};
inline constexpr uint8_t DECIMAL_NEG = 0x80;

struct SAFEARRAYBOUND {
  uint32_t cElements;
  int32_t lLbound;
};

// Features of a safe array.
inline constexpr uint16_t FADF_HAVEVARTYPE = 0x0080;  // element type stored before the descriptor
inline constexpr uint16_t FADF_BSTR = 0x0100;         // elements are BSTRs
inline constexpr uint16_t FADF_VARIANT = 0x0800;      // elements are VARIANTs

struct SAFEARRAY {
  uint16_t cDims;
  uint16_t fFeatures;
  uint32_t cbElements;  // bytes per element
  uint32_t cLocks;
  void* pvData;
  SAFEARRAYBOUND rgsabound[1];  // cDims entries, last dimension first
};

// The value of a record variant; its only use here is to give VARIANT its size.
struct VariantRecordValue {
  void* pvRecord;
  void* pRecInfo;
};

#if defined(__clang__)
// clang warns about the anonymous struct even under __extension__.
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wnested-anon-types"
#endif
struct VARIANT {
  union {
    // Anonymous structs are a common compiler extension; the layout needs one.
    __extension__ struct {
      VARTYPE vt;
      uint16_t wReserved1;
      uint16_t wReserved2;
      uint16_t wReserved3;
      union {
        int64_t llVal;
        int32_t lVal;
        uint8_t bVal;
        int16_t iVal;
        float fltVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        HRESULT scode;
        CY cyVal;
        DATE date;
        BSTR bstrVal;
        SAFEARRAY* parray;
        int8_t cVal;
        uint16_t uiVal;
        uint32_t ulVal;
        uint64_t ullVal;
        int32_t intVal;
        uint32_t uintVal;
        VARIANT* pvarVal;
        void* byref;
        VariantRecordValue record;
      };
    };
    DECIMAL decVal;
  };
};
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

static_assert(offsetof(VARIANT, vt) == 0);
static_assert(offsetof(VARIANT, wReserved1) == 2);
static_assert(offsetof(VARIANT, wReserved3) == 6);
static_assert(offsetof(VARIANT, lVal) == 8);
static_assert(offsetof(VARIANT, dblVal) == 8);
static_assert(offsetof(VARIANT, bstrVal) == 8);
static_assert(offsetof(VARIANT, parray) == 8);
static_assert(offsetof(VARIANT, decVal) == 0);
static_assert(sizeof(DECIMAL) == 16);
static_assert(offsetof(DECIMAL, scale) == 2);
static_assert(offsetof(DECIMAL, sign) == 3);
static_assert(offsetof(DECIMAL, Hi32) == 4);
static_assert(offsetof(DECIMAL, Lo32) == 8);
static_assert(offsetof(DECIMAL, Mid32) == 12);
static_assert(sizeof(CY) == 8);
static_assert(sizeof(SAFEARRAYBOUND) == 8);
static_assert(offsetof(SAFEARRAY, cbElements) == 4);
static_assert(offsetof(SAFEARRAY, cLocks) == 8);
static_assert(sizeof(VARIANT) == 8 + 2 * sizeof(void*));
static_assert(offsetof(SAFEARRAY, pvData) == (sizeof(void*) == 8 ? 16 : 12));
static_assert(offsetof(SAFEARRAY, rgsabound) == offsetof(SAFEARRAY, pvData) + sizeof(void*));
#if defined(__i386__)
// The host is a 32-bit x86 process: there the records have exactly these
// sizes and offsets.  The build checks them by compiling this header with -m32.
static_assert(sizeof(VARIANT) == 16 && alignof(VARIANT) <= 8);
static_assert(offsetof(VARIANT, wReserved2) == 4);
static_assert(offsetof(VARIANT, llVal) == 8 && offsetof(VARIANT, date) == 8);
static_assert(offsetof(VARIANT, boolVal) == 8 && offsetof(VARIANT, cyVal) == 8);
static_assert(offsetof(VARIANT, pvarVal) == 8);
static_assert(offsetof(SAFEARRAYBOUND, lLbound) == 4);
static_assert(offsetof(SAFEARRAY, cDims) == 0 && offsetof(SAFEARRAY, fFeatures) == 2);
static_assert(offsetof(SAFEARRAY, pvData) == 12 && offsetof(SAFEARRAY, rgsabound) == 16);
static_assert(sizeof(SAFEARRAY) == 24);
#endif

extern "C" {

// Makes `value` empty without releasing anything.
void VariantInit(VARIANT* value);
// Releases the string or array the value owns (not what it refers to by
// reference) and makes it empty.
HRESULT VariantClear(VARIANT* value);
// Clears `destination`, then gives it a deep copy of `source`.
HRESULT VariantCopy(VARIANT* destination, const VARIANT* source);

// A zero-filled array of `elementType` elements with `dimensions` bounds, the
// first bound for dimension 1; null for an element type without a fixed size
// or when memory is short. Zero dimensions give an array without elements.
SAFEARRAY* SafeArrayCreate(VARTYPE elementType, uint32_t dimensions, const SAFEARRAYBOUND* bounds);
SAFEARRAY* SafeArrayCreateVector(VARTYPE elementType, int32_t lowerBound, uint32_t elements);
// Releases the elements' strings and values, the elements and the descriptor
// of an array made by SafeArrayCreate; a null array is accepted.
HRESULT SafeArrayDestroy(SAFEARRAY* array);
// A deep copy of `source` in `*copy`.
HRESULT SafeArrayCopy(const SAFEARRAY* source, SAFEARRAY** copy);
// The number of dimensions, 0 for a null array.
uint32_t SafeArrayGetDim(const SAFEARRAY* array);
// The bounds of `dimension` (1 to the number of dimensions). The upper bound
// of an empty dimension is its lower bound minus 1.
HRESULT SafeArrayGetLBound(const SAFEARRAY* array, uint32_t dimension, int32_t* lowerBound);
HRESULT SafeArrayGetUBound(const SAFEARRAY* array, uint32_t dimension, int32_t* upperBound);
HRESULT SafeArrayGetVartype(const SAFEARRAY* array, VARTYPE* elementType);
// Copies the element at `indices` (one entry per dimension, entry 0 for
// dimension 1) to `element`: a new BSTR for string arrays, a deep copy for
// VARIANT arrays, the element's bytes otherwise.
HRESULT SafeArrayGetElement(const SAFEARRAY* array, const int32_t* indices, void* element);
// Stores a copy of `element` at `indices`, releasing the element it replaces.
// As usual, a string array takes the BSTR itself as `element`; every other
// array takes a pointer to the value.
HRESULT SafeArrayPutElement(SAFEARRAY* array, const int32_t* indices, const void* element);

}  // extern "C"
