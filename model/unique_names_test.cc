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

  std::string substitutionsOf(unsigned stepIndex) const {
    SubstitutionList list;
    names.getStepSubstitutions(stepIndex, list);
    std::string text;
    for (const IdentifierSubstitution& each : list) {
      text += each.from + "->" + each.to + ";";
    }
    return text;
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

TEST_F(UniqueNamesTest, RegistersProducedNamesWithTheirOwnSuffixes) {
  EXPECT_EQ("x x1 x11 x2", uniqueNames({"x", "x", "x1", "x"}));
  std::string registered;
  for (const UsedName& used : names.usedNames()) {
    registered += used.name + ":" + std::to_string(used.nextSuffix) + " ";
  }
  EXPECT_EQ("x:3 x1:2 x11:1 x2:1 ", registered);
}

TEST_F(UniqueNamesTest, StepSubstitutionsBelongToTheirStep) {
  names.registerSubstitution("size", 0, "sizeA");
  names.registerSubstitution("size", 1, "sizeB");
  names.registerSubstitution("a", 1, "");
  names.registerSubstitution("n", 1, "count1");
  names.registerSubstitution("size", 1, "sizeC");
  EXPECT_EQ("size->sizeA;", substitutionsOf(0));
  EXPECT_EQ("size->sizeB;n->count1;size->sizeC;", substitutionsOf(1));
  EXPECT_EQ("", substitutionsOf(2));

  SubstitutionList appended{{"keep", "kept"}};
  names.getStepSubstitutions(0, appended);
  ASSERT_EQ(2u, appended.size());
  EXPECT_EQ("keep", appended[0].from);
  EXPECT_EQ("size", appended[1].from);
  EXPECT_EQ("sizeA", appended[1].to);

  const struct {
    std::string name;
    unsigned stepIndex;
    std::string expected;
  } lookups[] = {
      {"size", 0, "sizeA"},                 // the only entry of step 0
      {"SIZE", 1, "sizeC"},                 // the last matching entry, found ignoring case
      {"m", 1, "m"},        {"a", 1, "a"},  // an empty replacement was not registered
      {"N", 1, "count1"},   {"n", 0, "n"},
  };
  for (const auto& each : lookups) {
    std::string out = "stale";
    names.lookupSubstitutedName(each.name, each.stepIndex, out);
    EXPECT_EQ(each.expected, out) << each.name << " in step " << each.stepIndex;
  }
}

}  // namespace
}  // namespace CCodeGenerator
