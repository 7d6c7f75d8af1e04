#include "model/unique_names.h"

#include <gtest/gtest.h>

#include <vector>

namespace CCodeGenerator {
namespace {

class UniqueNamesTest : public ::testing::Test {
 protected:
  // The names that `run` hands out for `requests`, in order, joined by spaces.
  static std::string uniqueNames(UniqueNames& run, const std::vector<std::string>& requests) {
    std::string handedOut;
    for (const std::string& request : requests) {
      std::string out;
      run.makeUniqueName(request, out);
      handedOut += (handedOut.empty() ? "" : " ") + out;
    }
    return handedOut;
  }
  std::string uniqueNames(const std::vector<std::string>& requests) {
    return uniqueNames(names, requests);
  }


  UniqueNames names;
};

TEST_F(UniqueNamesTest, HandsOutEveryNameOnceIgnoringCase) {
  const struct {
    std::vector<std::string> requests;
    std::string expected;
  } cases[] = {
      {{"count", "count", "COUNT"}, "count count1 count2"},
      {{"Count", "count", "COUNT", "cOuNt"}, "Count Count1 Count2 Count3"},
      // A suffixed name that is already taken is skipped.
      {{"x1", "x", "x"}, "x1 x x2"},
      {{"X1", "x", "x"}, "X1 x x2"},
      {{"x", "x1", "x"}, "x x1 x2"},
      // Produced names are registered, so asking for one again suffixes it.
      {{"x", "x", "x1"}, "x x1 x11"},
      {{"count", "count", "count1", "count"}, "count count1 count11 count2"},
      {{"x", "x", "X1", "x"}, "x x1 x11 x2"},
      {{"a", "a1", "a2", "a", "a"}, "a a1 a2 a3 a4"},
      {{"v", "w", "V", "W", "v"}, "v w v1 w1 v2"},
      // Only ASCII letters fold: these are two names in every locale.
      {{"\xC4x", "\xE4x", "\xC4X"}, "\xC4x \xE4x \xC4x1"},
  };
  for (const auto& each : cases) {
    UniqueNames run;  // each case a run of its own
    std::string requests;
    for (const std::string& request : each.requests) {
      requests += request + " ";
    }
    EXPECT_EQ(each.expected, uniqueNames(run, each.requests)) << requests;
  }
}

}  // namespace
}  // namespace CCodeGenerator
