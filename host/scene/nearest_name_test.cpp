#include "host/scene/nearest_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace host {
namespace {

TEST(NearestName, SuggestsOnlyNamesOneSlipAway) {
  const std::vector<std::string> names = {"render", "check",     "about", "Birth Rate",
                                          "Birth Rate Random", "fps", "frames", "Radius X"};
  const struct {
    const char* word;
    std::optional<std::string> nearest;
  } cases[] = {
      {"rendr", "render"},         // a letter dropped
      {"rennder", "render"},       // one added
      {"chekc", "check"},          // neighbours swapped
      {"ABOUT", "about"},          // case only
      {"Brith Rate", "Birth Rate"},
      {"birth rate random", "Birth Rate Random"},
      {"frame", "frames"},
      {"fsp", "fps"},
      {"Radius", "Radius X"},       // two edits in a longer name
      {"fp", "fps"},
      {"xyz", std::nullopt},        // nothing near
      {"rndrr", std::nullopt},      // two edits in a short name
      {"Birth", std::nullopt},
      {"render", std::nullopt},     // already a name
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NearestName(c.word, names), c.nearest) << c.word;
  }
  EXPECT_EQ(DidYouMean("rendr", names), " (did you mean \"render\"?)");
  EXPECT_EQ(DidYouMean("xyz", names), "");
}

}  // namespace
}  // namespace host
