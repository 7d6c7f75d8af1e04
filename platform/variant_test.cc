/*
 * Runs the array and variant functions on real allocations and checks status codes, memory layout
 * and ownership. The fixture builds one small array before each of its tests and destroys it
 * afterwards; the other tests build what they need. Strings and elements put into or fetched from
 * an array are copies that the test frees itself, while an array stored in a VARIANT is released
 * by VariantClear.
 */
#include "platform/variant.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A 2 by 3 array with lower bounds 1 and -1: element (i, j) holds 10 * i + j.
class VariantArrayTest : public ::testing::Test {
 protected:
  // A failed ASSERT here makes the test framework skip the test body but still run TearDown.
  void SetUp() override {
    // Each bound is the element count, then the lower bound, so {3, -1} covers the indices -1, 0
    // and 1.
    const SAFEARRAYBOUND bounds[2] = {{2, 1}, {3, -1}};
    array = SafeArrayCreate(VT_I4, 2, bounds);
    ASSERT_NE(array, nullptr);
    for (int32_t i = 1; i <= 2; ++i) {
      for (int32_t j = -1; j <= 1; ++j) {
        const int32_t indices[2] = {i, j};
        const int32_t element = 10 * i + j;
        ASSERT_EQ(SafeArrayPutElement(array, indices, &element), S_OK);
      }
    }
  }
  void TearDown() override { EXPECT_EQ(SafeArrayDestroy(array), S_OK); }

  // Stays null if creation fails, which TearDown can still pass on, as destroying null returns
  // S_OK.
  SAFEARRAY* array = nullptr;
};

TEST_F(VariantArrayTest, BoundsByDimensionNumber) {
  EXPECT_EQ(SafeArrayGetDim(array), 2u);
  int32_t lower = 0;
  int32_t upper = 0;
  ASSERT_EQ(SafeArrayGetLBound(array, 1, &lower), S_OK);
  // The upper bound is inclusive: lower bound plus count minus 1, here 1 + 2 - 1 = 2.
  ASSERT_EQ(SafeArrayGetUBound(array, 1, &upper), S_OK);
  EXPECT_EQ(lower, 1);
  EXPECT_EQ(upper, 2);
  ASSERT_EQ(SafeArrayGetLBound(array, 2, &lower), S_OK);
  ASSERT_EQ(SafeArrayGetUBound(array, 2, &upper), S_OK);
  EXPECT_EQ(lower, -1);
  EXPECT_EQ(upper, 1);
  // Dimension numbers start at 1, so 0 and 3 lie just outside a two-dimensional array.
  EXPECT_EQ(SafeArrayGetLBound(array, 0, &lower), DISP_E_BADINDEX);
  EXPECT_EQ(SafeArrayGetUBound(array, 3, &upper), DISP_E_BADINDEX);
  // The descriptor keeps the bounds last dimension first.
  EXPECT_EQ(array->rgsabound[0].cElements, 3u);
  EXPECT_EQ(array->rgsabound[0].lLbound, -1);
  EXPECT_EQ(array->cbElements, 4u);
  VARTYPE elementType = VT_EMPTY;
  ASSERT_EQ(SafeArrayGetVartype(array, &elementType), S_OK);
  EXPECT_EQ(elementType, VT_I4);
}

TEST_F(VariantArrayTest, FirstIndexBelongsToFirstDimensionAndVariesFastest) {
  for (int32_t i = 1; i <= 2; ++i) {
    for (int32_t j = -1; j <= 1; ++j) {
      const int32_t indices[2] = {i, j};
      int32_t element = 0;
      ASSERT_EQ(SafeArrayGetElement(array, indices, &element), S_OK);
      EXPECT_EQ(element, 10 * i + j) << i << "," << j;
    }
  }
  // Reads the storage directly to fix the layout: element (i, j) sits at (i - 1) + 2 * (j + 1). So
  // (2, -1), holding 19, is at position 1 and (1, 0), holding 10, at position 2.
  const int32_t* stored = static_cast<const int32_t*>(array->pvData);
  const std::vector<int32_t> storage(stored, stored + 6);
  EXPECT_EQ(storage, (std::vector<int32_t>{9, 19, 10, 20, 11, 21}));
}

TEST_F(VariantArrayTest, RejectsIndicesOutsideTheBounds) {
  int32_t element = 0;
  // Each pair has one index a single step outside its bounds and the other valid, so both ends of
  // both dimensions are checked separately.
  for (const auto& indices : {std::vector<int32_t>{0, 0}, std::vector<int32_t>{3, 0},
                              std::vector<int32_t>{1, -2}, std::vector<int32_t>{1, 2}}) {
    EXPECT_EQ(SafeArrayGetElement(array, indices.data(), &element), DISP_E_BADINDEX);
    EXPECT_EQ(SafeArrayPutElement(array, indices.data(), &element), DISP_E_BADINDEX);
  }
}

TEST(VariantTest, VectorsAndEmptyArrays) {
  // Lower bound 5 and no elements: the upper bound becomes 5 + 0 - 1 = 4, below the lower one, so
  // even index 5 is refused.
  SAFEARRAY* vector = SafeArrayCreateVector(VT_R8, 5, 0);
  ASSERT_NE(vector, nullptr);
  int32_t lower = 0;
  int32_t upper = 0;
  ASSERT_EQ(SafeArrayGetLBound(vector, 1, &lower), S_OK);
  ASSERT_EQ(SafeArrayGetUBound(vector, 1, &upper), S_OK);
  EXPECT_EQ(lower, 5);
  EXPECT_EQ(upper, 4);
  const int32_t index = 5;
  double element = 0;
  EXPECT_EQ(SafeArrayGetElement(vector, &index, &element), DISP_E_BADINDEX);
  EXPECT_EQ(SafeArrayDestroy(vector), S_OK);

  // With no dimensions there are no bounds to read, so the pointer may be null; dimension 1 is
  // then already out of range.
  SAFEARRAY* noDimensions = SafeArrayCreate(VT_I2, 0, nullptr);
  ASSERT_NE(noDimensions, nullptr);
  EXPECT_EQ(SafeArrayGetDim(noDimensions), 0u);
  EXPECT_EQ(SafeArrayGetLBound(noDimensions, 1, &lower), DISP_E_BADINDEX);
  EXPECT_EQ(SafeArrayDestroy(noDimensions), S_OK);

  EXPECT_EQ(SafeArrayGetDim(nullptr), 0u);
  // Neither type can be an array element, so creation returns null even though the count is valid.
  EXPECT_EQ(SafeArrayCreateVector(VT_EMPTY, 0, 1), nullptr);
  EXPECT_EQ(SafeArrayCreateVector(VT_NULL, 0, 1), nullptr);
  EXPECT_EQ(SafeArrayDestroy(nullptr), S_OK);
}

TEST(VariantTest, StringArraysOwnCopies) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, 2);
  ASSERT_NE(array, nullptr);
  VARTYPE elementType = VT_EMPTY;
  ASSERT_EQ(SafeArrayGetVartype(array, &elementType), S_OK);
  EXPECT_EQ(elementType, VT_BSTR);

  BSTR text = SysAllocString(u"first");
  const int32_t index = 0;
  // A string element is passed as the BSTR itself, not its address as for integers. The array
  // stores its own copy, so the text can be freed at once.
  ASSERT_EQ(SafeArrayPutElement(array, &index, text), S_OK);
  SysFreeString(text);
  // Replacing an element releases the one it replaces.
  text = SysAllocString(u"second");
  ASSERT_EQ(SafeArrayPutElement(array, &index, text), S_OK);
  SysFreeString(text);

  BSTR fetched = nullptr;
  ASSERT_EQ(SafeArrayGetElement(array, &index, &fetched), S_OK);
  EXPECT_EQ(std::u16string(fetched, SysStringLen(fetched)), u"second");
  // A different pointer from the stored one shows that the caller received its own string, which
  // it must free without harming the array.
  EXPECT_NE(fetched, static_cast<BSTR*>(array->pvData)[0]);
  SysFreeString(fetched);

  // An element never set reads as a null string with S_OK. The call also has to overwrite the
  // freed pointer still in fetched.
  const int32_t unset = 1;
  ASSERT_EQ(SafeArrayGetElement(array, &unset, &fetched), S_OK);
  EXPECT_EQ(fetched, nullptr);

  VARIANT value;
  VariantInit(&value);
  value.vt = VT_ARRAY | VT_BSTR;
  // From here the variant owns the array, so a separate SafeArrayDestroy would free it twice.
  value.parray = array;
  EXPECT_EQ(VariantClear(&value), S_OK);  // frees the array and its strings
  EXPECT_EQ(value.vt, VT_EMPTY);
}

TEST(VariantTest, ElementTypeFromFeaturesWithoutStoredType) {
  // Zeroed and on the stack, not made by SafeArrayCreate, so no element type is stored with it and
  // only the feature flags can tell it. With no flag set the call fails; the descriptor must not
  // be destroyed.
  SAFEARRAY descriptor{};
  descriptor.cDims = 1;
  VARTYPE elementType = VT_EMPTY;
  EXPECT_EQ(SafeArrayGetVartype(&descriptor, &elementType), E_INVALIDARG);
  descriptor.fFeatures = FADF_VARIANT;
  ASSERT_EQ(SafeArrayGetVartype(&descriptor, &elementType), S_OK);
  EXPECT_EQ(elementType, VT_VARIANT);
  descriptor.fFeatures = FADF_BSTR;
  ASSERT_EQ(SafeArrayGetVartype(&descriptor, &elementType), S_OK);
  EXPECT_EQ(elementType, VT_BSTR);
}

TEST(VariantTest, CopyIsDeepAndClearReleases) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 1, 1);
  ASSERT_NE(array, nullptr);
  VARIANT text;
  VariantInit(&text);
  text.vt = VT_BSTR;
  text.bstrVal = SysAllocString(u"inner");
  const int32_t index = 1;
  // The array copies the variant together with its string, so clearing the source below leaves the
  // element intact.
  ASSERT_EQ(SafeArrayPutElement(array, &index, &text), S_OK);
  EXPECT_EQ(VariantClear(&text), S_OK);

  VARIANT original;
  VariantInit(&original);
  original.vt = VT_ARRAY | VT_VARIANT;
  original.parray = array;
  VARIANT copy;
  VariantInit(&copy);
  ASSERT_EQ(VariantCopy(&copy, &original), S_OK);
  ASSERT_NE(copy.parray, original.parray);
  // The original goes first, so a copy sharing its array or inner string would be read after being
  // freed.
  EXPECT_EQ(VariantClear(&original), S_OK);

  VARIANT element;
  ASSERT_EQ(SafeArrayGetElement(copy.parray, &index, &element), S_OK);
  EXPECT_EQ(element.vt, VT_BSTR);
  EXPECT_EQ(std::u16string(element.bstrVal), u"inner");
  // The fetched element has its own string, so it and the copied array are cleared separately.
  EXPECT_EQ(VariantClear(&element), S_OK);
  EXPECT_EQ(VariantClear(&copy), S_OK);
}

TEST(VariantTest, LockedArrayIsNotDestroyed) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, 4);
  ASSERT_NE(array, nullptr);
  // The lock count is set by hand. Destruction is refused while it is nonzero and leaves the array
  // whole, so the second attempt can succeed.
  array->cLocks = 1;
  EXPECT_EQ(SafeArrayDestroy(array), DISP_E_ARRAYISLOCKED);
  array->cLocks = 0;
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

}  // namespace
