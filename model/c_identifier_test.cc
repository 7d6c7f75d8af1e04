#include "model/c_identifier.h"

#include <gtest/gtest.h>

#include <string>

namespace CCodeGenerator {
namespace {

TEST(CIdentifierTest, KeywordsOfCAndCppAreNoFunctionNames) {
  for (const char* keyword : {"int", "_Bool", "class", "xor_eq", "typeof_unqual", "alignas",
                              "_Alignas", "and"}) {
    SCOPED_TRACE(keyword);
    EXPECT_TRUE(isCIdentifier(keyword));
    EXPECT_TRUE(isCOrCppKeyword(keyword));
    EXPECT_EQ(functionNameProblem(keyword),
              "is a keyword of C or C++, which cannot name the generated function");
  }
  for (const char* name : {"integer", "Int", "in", "x", "_", "and_", "MyFunction", "_2nd"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(isCOrCppKeyword(name));
    EXPECT_EQ(functionNameProblem(name), "");
  }
  for (const char* text : {"2nd", "a b", "and and_eq", "f()", "caf\xC3\xA9", "a-b"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(isCIdentifier(text));
    EXPECT_FALSE(isCOrCppKeyword(text));
  }
  EXPECT_EQ(functionNameProblem(""), "is empty, so the generated function would have no name");
}

}  // namespace
}  // namespace CCodeGenerator
