/*
 * Implements variants and safe arrays on the C heap, with deep copies as the rule of ownership. An
 * array is two blocks: a descriptor with a type prefix in front of it, and the elements. Building
 * one goes in a fixed order, allocateDescriptor, then the bounds, then allocateData, because the
 * data size is computed from the bounds. Variants can hold arrays and arrays can hold variants, so
 * VariantCopy and SafeArrayCopy call each other, as do VariantClear and SafeArrayDestroy on
 * release.
 */
#include "platform/variant.h"

#include <cstdlib>
#include <cstring>

namespace {

// SafeArrayCreate puts the element type in the four bytes just before the
// descriptor (FADF_HAVEVARTYPE); the prefix keeps the descriptor aligned.
constexpr size_t kTypePrefixBytes = alignof(SAFEARRAY) > sizeof(uint32_t) ? alignof(SAFEARRAY)
                                                                          : sizeof(uint32_t);

// cDims has 16 bits, so a larger count would be cut when stored.
constexpr uint32_t kMaxDimensions = UINT16_MAX;

// The size of one element, 0 for types that cannot be array elements.
size_t elementSize(VARTYPE elementType) {
  // A type combined with VT_ARRAY or VT_BYREF matches no case, so it also gives 0, which makes
  // SafeArrayCreate refuse it.
  switch (elementType) {
    case VT_I1:
    case VT_UI1:
      return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
      return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR:
      return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
      return 8;
    case VT_BSTR:
      return sizeof(BSTR);
    case VT_VARIANT:
      return sizeof(VARIANT);
    case VT_DECIMAL:
      return sizeof(DECIMAL);
    default:
      return 0;
  }
}

// Counts from rgsabound because the struct already declares one bound: three dimensions on x86-64
// take 24 + 3 * 8 = 48 bytes. Zero dimensions still get room for that declared bound.
size_t descriptorBytes(uint32_t dimensions) {
  return offsetof(SAFEARRAY, rgsabound) +
         (dimensions == 0 ? 1 : dimensions) * sizeof(SAFEARRAYBOUND);
}

// The address that calloc returned, and so the one that free needs; the descriptor itself starts
// behind the prefix.
char* blockOf(SAFEARRAY* array) {
  return reinterpret_cast<char*>(array) - kTypePrefixBytes;
}

// Uses the last four bytes of the prefix even where the prefix is wider, since SafeArrayGetVartype
// reads exactly there.
void storeElementType(SAFEARRAY* array, VARTYPE elementType) {
  const uint32_t stored = elementType;
  std::memcpy(reinterpret_cast<char*>(array) - sizeof(uint32_t), &stored, sizeof stored);
}

// The bound of `dimension` (1-based); the descriptor keeps them last first.
const SAFEARRAYBOUND& boundOf(const SAFEARRAY* array, uint32_t dimension) {
  // With three dimensions, dimension 1 is at index 2 and dimension 3 at index 0. The number is not
  // checked here, so it must lie between 1 and cDims.
  const SAFEARRAYBOUND* bounds = array->rgsabound;
  return bounds[array->cDims - dimension];
}

SAFEARRAYBOUND& boundOf(SAFEARRAY* array, uint32_t dimension) {
  SAFEARRAYBOUND* bounds = array->rgsabound;
  return bounds[array->cDims - dimension];
}

// Without the early return, zero dimensions would count as one element, the empty product. The
// multiplication is unchecked; for arrays built here, allocateData has already refused bounds
// whose product overflows.
size_t elementCount(const SAFEARRAY* array) {
  if (array->cDims == 0) {
    return 0;
  }
  size_t count = 1;
  for (uint32_t dimension = 1; dimension <= array->cDims; ++dimension) {
    count *= boundOf(array, dimension).cElements;
  }
  return count;
}

// A descriptor for `dimensions` dimensions with no bounds and no data yet.
SAFEARRAY* allocateDescriptor(VARTYPE elementType, uint32_t dimensions) {
  // The zero fill leaves the array unlocked and pvData null, so freeArray works on it from here
  // on, even before it has data.
  void* block = std::calloc(1, kTypePrefixBytes + descriptorBytes(dimensions));
  if (block == nullptr) {
    return nullptr;
  }
  SAFEARRAY* array = reinterpret_cast<SAFEARRAY*>(static_cast<char*>(block) + kTypePrefixBytes);
  array->cDims = static_cast<uint16_t>(dimensions);
  array->cbElements = static_cast<uint32_t>(elementSize(elementType));
  array->fFeatures = FADF_HAVEVARTYPE;
  // Reading, storing and releasing elements go by these two flags, not by the stored type, to tell
  // whether elements own memory.
  if (elementType == VT_BSTR) {
    array->fFeatures |= FADF_BSTR;
  } else if (elementType == VT_VARIANT) {
    array->fFeatures |= FADF_VARIANT;
  }
  storeElementType(array, elementType);
  return array;
}

// Allocates the zero-filled elements once the bounds are set; false when the
// size overflows or memory is short.
bool allocateData(SAFEARRAY* array) {
  size_t count = array->cDims == 0 ? 0 : 1;
  for (uint32_t dimension = 1; dimension <= array->cDims; ++dimension) {
    const uint32_t extent = boundOf(array, dimension).cElements;
    // Dividing avoids the overflow it tests for. With a 32-bit size_t, 4-byte elements and 65536
    // by 65536 bounds, the limit at the second dimension is 16383, and the count of 65536 exceeds
    // it. A zero extent is left out because it cannot be divided by.
    if (extent != 0 && count > SIZE_MAX / array->cbElements / extent) {
      return false;
    }
    count *= extent;
  }
  // An empty array succeeds with null data. calloc is not asked for zero bytes, as its null result
  // could then not be told from a failure.
  if (count == 0) {
    array->pvData = nullptr;
    return true;
  }
  array->pvData = std::calloc(count, array->cbElements);
  return array->pvData != nullptr;
}

// Releases what the elements own, but neither block. It must run before freeArray, because the
// count and the pointers are read from those blocks.
void releaseElements(SAFEARRAY* array) {
  if (array->pvData == nullptr) {
    return;
  }
  const size_t count = elementCount(array);
  if ((array->fFeatures & FADF_BSTR) != 0) {
    BSTR* texts = static_cast<BSTR*>(array->pvData);
    for (size_t i = 0; i < count; ++i) {
      SysFreeString(texts[i]);
      texts[i] = nullptr;
    }
  } else if ((array->fFeatures & FADF_VARIANT) != 0) {
    VARIANT* values = static_cast<VARIANT*>(array->pvData);
    for (size_t i = 0; i < count; ++i) {
      VariantClear(&values[i]);
    }
  }
}

// The elements go first, since the pointer to them is in the descriptor. Null data is fine for
// free, which covers empty arrays and a failed allocateData.
void freeArray(SAFEARRAY* array) {
  std::free(array->pvData);
  std::free(blockOf(array));
}

// The position of the element at `indices` in the element block.
HRESULT elementIndex(const SAFEARRAY* array, const int32_t* indices, size_t& index) {
  if (array->cDims == 0 || array->pvData == nullptr) {
    return DISP_E_BADINDEX;
  }
  index = 0;
  // The stride is the number of elements one step in the current dimension skips. With 2 elements
  // from 1 and 3 elements from 0, the indices {2, 1} give 1 * 1 + 1 * 2 = 3.
  size_t stride = 1;
  for (uint32_t dimension = 1; dimension <= array->cDims; ++dimension) {
    const SAFEARRAYBOUND& bound = boundOf(array, dimension);
    // 64 bits, because the difference of two 32-bit values may not fit in 32: INT32_MAX with a
    // lower bound of -1, for example.
    const int64_t offset = static_cast<int64_t>(indices[dimension - 1]) - bound.lLbound;
    if (offset < 0 || offset >= static_cast<int64_t>(bound.cElements)) {
      return DISP_E_BADINDEX;
    }
    index += static_cast<size_t>(offset) * stride;
    stride *= bound.cElements;
  }
  return S_OK;
}

// Copies by counted length, so embedded NUL characters survive. A null string stays null and
// succeeds, so callers must look at the status, not at `copy`, to detect failure.
HRESULT copyString(BSTR text, BSTR& copy) {
  copy = nullptr;
  if (text == nullptr) {
    return S_OK;
  }
  copy = SysAllocStringLen(text, SysStringLen(text));
  return copy == nullptr ? E_OUTOFMEMORY : S_OK;
}

}  // namespace

extern "C" {

// The value itself keeps its old bits; the empty tag is what tells VariantClear that there is
// nothing to release.
void VariantInit(VARIANT* value) {
  value->vt = VT_EMPTY;
  value->wReserved1 = 0;
  value->wReserved2 = 0;
  value->wReserved3 = 0;
}

HRESULT VariantClear(VARIANT* value) {
  if (value == nullptr) {
    return E_INVALIDARG;
  }
  // The array flag is tested first because VT_ARRAY | VT_BSTR holds an array, not a string.
  if ((value->vt & VT_BYREF) == 0) {
    if ((value->vt & VT_ARRAY) != 0) {
      const HRESULT status = SafeArrayDestroy(value->parray);
      if (FAILED(status)) {
        // A locked array stays in the variant with its tag, so the value still owns it and can be
        // cleared later.
        return status;
      }
    } else if (value->vt == VT_BSTR) {
      SysFreeString(value->bstrVal);
    }
  }
  VariantInit(value);
  return S_OK;
}

HRESULT VariantCopy(VARIANT* destination, const VARIANT* source) {
  if (destination == nullptr || source == nullptr) {
    return E_INVALIDARG;
  }
  // Clearing the destination below would otherwise release the very content to be copied.
  if (destination == source) {
    return S_OK;
  }
  HRESULT status = VariantClear(destination);
  if (FAILED(status)) {
    return status;
  }
  // By-reference values fall through to the plain assignment, so the copy points to the same
  // target as the source.
  if ((source->vt & VT_BYREF) == 0 && (source->vt & VT_ARRAY) != 0) {
    SAFEARRAY* copy = nullptr;
    // SafeArrayCopy refuses a null array, so a variant holding one is handled here and the copy
    // holds null too.
    if (source->parray != nullptr) {
      status = SafeArrayCopy(source->parray, &copy);
      if (FAILED(status)) {
        return status;
      }
    }
    *destination = *source;
    destination->parray = copy;
  } else if (source->vt == VT_BSTR) {
    BSTR copy = nullptr;
    // The copy is made before the record is assigned, so a failure leaves the destination empty
    // instead of sharing the source's string.
    status = copyString(source->bstrVal, copy);
    if (FAILED(status)) {
      return status;
    }
    *destination = *source;
    destination->bstrVal = copy;
  } else {
    *destination = *source;
  }
  return S_OK;
}

SAFEARRAY* SafeArrayCreate(VARTYPE elementType, uint32_t dimensions, const SAFEARRAYBOUND* bounds) {
  // Null bounds are accepted only with zero dimensions, where they are not read.
  if (elementSize(elementType) == 0 || dimensions > kMaxDimensions ||
      (dimensions > 0 && bounds == nullptr)) {
    return nullptr;
  }
  SAFEARRAY* array = allocateDescriptor(elementType, dimensions);
  if (array == nullptr) {
    return nullptr;
  }
  for (uint32_t dimension = 1; dimension <= dimensions; ++dimension) {
    boundOf(array, dimension) = bounds[dimension - 1];
  }
  if (!allocateData(array)) {
    freeArray(array);
    return nullptr;
  }
  return array;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE elementType, int32_t lowerBound, uint32_t elements) {
  // The braces follow the order of the struct: the count, then the lower bound.
  const SAFEARRAYBOUND bound = {elements, lowerBound};
  return SafeArrayCreate(elementType, 1, &bound);
}

HRESULT SafeArrayDestroy(SAFEARRAY* array) {
  if (array == nullptr) {
    return S_OK;
  }
  // Tested before anything is released, so a refused call leaves the array whole.
  if (array->cLocks > 0) {
    return DISP_E_ARRAYISLOCKED;
  }
  releaseElements(array);
  freeArray(array);
  return S_OK;
}

HRESULT SafeArrayCopy(const SAFEARRAY* source, SAFEARRAY** copy) {
  if (source == nullptr || copy == nullptr) {
    return E_INVALIDARG;
  }
  *copy = nullptr;
  VARTYPE elementType = VT_EMPTY;
  HRESULT status = SafeArrayGetVartype(source, &elementType);
  if (FAILED(status)) {
    return status;
  }
  // The copy walks the source with the size of the element type, so a descriptor that states
  // another size would be read at wrong positions. Types that cannot be elements fail here too,
  // unless the size is also 0.
  if (elementSize(elementType) != source->cbElements) {
    return E_INVALIDARG;
  }
  // A new descriptor instead of a copied one, so the result starts unlocked even when the source
  // is locked.
  SAFEARRAY* result = allocateDescriptor(elementType, source->cDims);
  if (result == nullptr) {
    return E_OUTOFMEMORY;
  }
  for (uint32_t dimension = 1; dimension <= source->cDims; ++dimension) {
    boundOf(result, dimension) = boundOf(source, dimension);
  }
  if (!allocateData(result)) {
    freeArray(result);
    return E_OUTOFMEMORY;
  }
  const size_t count = result->pvData == nullptr ? 0 : elementCount(result);
  // Bounds that promise elements without a block behind them are refused before the loops below
  // read from it.
  if (count > 0 && source->pvData == nullptr) {
    freeArray(result);
    return E_INVALIDARG;
  }
  if (elementType == VT_BSTR) {
    const BSTR* from = static_cast<const BSTR*>(source->pvData);
    BSTR* to = static_cast<BSTR*>(result->pvData);
    // Stops at the first failure. Slots not reached are still zero from calloc, so the partial
    // result can be destroyed like a complete one.
    for (size_t i = 0; i < count && SUCCEEDED(status); ++i) {
      status = copyString(from[i], to[i]);
    }
  } else if (elementType == VT_VARIANT) {
    const VARIANT* from = static_cast<const VARIANT*>(source->pvData);
    VARIANT* to = static_cast<VARIANT*>(result->pvData);
    for (size_t i = 0; i < count && SUCCEEDED(status); ++i) {
      // VariantCopy clears its destination first; that works on these new slots because a zero tag
      // is VT_EMPTY.
      status = VariantCopy(&to[i], &from[i]);
    }
  } else if (count > 0) {
    std::memcpy(result->pvData, source->pvData, count * result->cbElements);
  }
  if (FAILED(status)) {
    // Releases the elements copied so far; `status` keeps the original cause.
    SafeArrayDestroy(result);
    return status;
  }
  *copy = result;
  return S_OK;
}

uint32_t SafeArrayGetDim(const SAFEARRAY* array) {
  return array == nullptr ? 0 : array->cDims;
}

HRESULT SafeArrayGetLBound(const SAFEARRAY* array, uint32_t dimension, int32_t* lowerBound) {
  if (array == nullptr || lowerBound == nullptr) {
    return E_INVALIDARG;
  }
  if (dimension < 1 || dimension > array->cDims) {
    return DISP_E_BADINDEX;
  }
  *lowerBound = boundOf(array, dimension).lLbound;
  return S_OK;
}

HRESULT SafeArrayGetUBound(const SAFEARRAY* array, uint32_t dimension, int32_t* upperBound) {
  if (array == nullptr || upperBound == nullptr) {
    return E_INVALIDARG;
  }
  if (dimension < 1 || dimension > array->cDims) {
    return DISP_E_BADINDEX;
  }
  // The sum is formed in 64 bits because the count is unsigned and the lower bound may be
  // negative. Lower bound 1 with 3 elements gives 3; lower bound 0 with none gives -1.
  const SAFEARRAYBOUND& bound = boundOf(array, dimension);
  *upperBound = static_cast<int32_t>(static_cast<int64_t>(bound.lLbound) + bound.cElements - 1);
  return S_OK;
}

HRESULT SafeArrayGetVartype(const SAFEARRAY* array, VARTYPE* elementType) {
  if (array == nullptr || elementType == nullptr) {
    return E_INVALIDARG;
  }
  // The stored type is preferred. Without it the flags still identify strings and variants, while
  // for other elements the size alone would not tell the type, so the call fails.
  if ((array->fFeatures & FADF_HAVEVARTYPE) != 0) {
    uint32_t stored = 0;
    std::memcpy(&stored, reinterpret_cast<const char*>(array) - sizeof(uint32_t), sizeof stored);
    *elementType = static_cast<VARTYPE>(stored);
  } else if ((array->fFeatures & FADF_BSTR) != 0) {
    *elementType = VT_BSTR;
  } else if ((array->fFeatures & FADF_VARIANT) != 0) {
    *elementType = VT_VARIANT;
  } else {
    return E_INVALIDARG;
  }
  return S_OK;
}

HRESULT SafeArrayGetElement(const SAFEARRAY* array, const int32_t* indices, void* element) {
  if (array == nullptr || indices == nullptr || element == nullptr) {
    return E_INVALIDARG;
  }
  size_t index = 0;
  const HRESULT status = elementIndex(array, indices, index);
  if (FAILED(status)) {
    return status;
  }
  // elementIndex has already refused arrays without data, so pvData is not null here.
  const char* stored = static_cast<const char*>(array->pvData) + index * array->cbElements;
  if ((array->fFeatures & FADF_BSTR) != 0) {
    return copyString(*reinterpret_cast<const BSTR*>(stored), *static_cast<BSTR*>(element));
  }
  if ((array->fFeatures & FADF_VARIANT) != 0) {
    VARIANT* value = static_cast<VARIANT*>(element);
    // The caller's variant may be uninitialized, and VariantCopy would try to release whatever its
    // tag claims. Anything it did own is therefore not released here.
    VariantInit(value);
    return VariantCopy(value, reinterpret_cast<const VARIANT*>(stored));
  }
  std::memcpy(element, stored, array->cbElements);
  return S_OK;
}

HRESULT SafeArrayPutElement(SAFEARRAY* array, const int32_t* indices, const void* element) {
  // A null `element` is not refused yet, because for a string array it is a valid value, the null
  // string.
  if (array == nullptr || indices == nullptr) {
    return E_INVALIDARG;
  }
  size_t index = 0;
  HRESULT status = elementIndex(array, indices, index);
  if (FAILED(status)) {
    return status;
  }
  char* stored = static_cast<char*>(array->pvData) + index * array->cbElements;
  if ((array->fFeatures & FADF_BSTR) != 0) {
    BSTR copy = nullptr;
    status = copyString(static_cast<BSTR>(const_cast<void*>(element)), copy);
    if (FAILED(status)) {
      return status;
    }
    // The old string is freed only after the copy exists. A failed copy thus leaves the slot as it
    // was, and storing an element's own string back into its slot works.
    BSTR* slot = reinterpret_cast<BSTR*>(stored);
    SysFreeString(*slot);
    *slot = copy;
    return S_OK;
  }
  if (element == nullptr) {
    return E_INVALIDARG;
  }
  if ((array->fFeatures & FADF_VARIANT) != 0) {
    // VariantCopy releases the old value before it copies, so unlike with strings, a failed copy
    // can leave the slot empty.
    return VariantCopy(reinterpret_cast<VARIANT*>(stored), static_cast<const VARIANT*>(element));
  }
  std::memcpy(stored, element, array->cbElements);
  return S_OK;
}

}  // extern "C"
