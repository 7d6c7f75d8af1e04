#include "model/spelling_suggestion.h"

#include <gtest/gtest.h>

namespace CCodeGenerator {
namespace {

TEST(SpellingSuggestionTest, SuggestsOnlyLikelyMisspellings) {
  const std::vector<std::string> keys = {"OUT", "INIT", "DISCARD", "ARRAY_SIZE", "SIZE_PARAM"};
  const std::vector<std::string> functions = {"PidInit", "PidRun", "PidReset"};
  struct Case {
    std::string name;
    const std::vector<std::string>& candidates;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"OTU", keys, "OUT"},                // neighbours swapped
      {"ARAY_SIZE", keys, "ARRAY_SIZE"},   // a letter missing
      {"discard", keys, "DISCARD"},        // case alone
      {"PidRn", functions, "PidRun"},      // closer to PidRun than to PidInit
      {"PidRest", functions, "PidReset"},  //
      {"Gain", functions, std::nullopt},   // nothing alike
      {"OUT", keys, std::nullopt},         // the name itself is not suggested
      {"X", keys, std::nullopt},           // one letter cannot be judged
      {"", keys, std::nullopt},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    EXPECT_EQ(closestName(testCase.name, testCase.candidates), testCase.expected);
  }
}

TEST(SpellingSuggestionTest, FirstOfEquallyCloseCandidatesWins) {
  EXPECT_EQ(closestName("gain1", {"gain2", "gain3"}), "gain2");
  EXPECT_EQ(closestName("gain1", {"gain3", "gain2"}), "gain3");
}

}  // namespace
}  // namespace CCodeGenerator
