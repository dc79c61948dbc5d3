#include "programs/frei0r/module_locator.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace orbulet_frei0r {
namespace {

namespace fs = std::filesystem;

// Beside the filter (the build tree), then the module's install folder next
// to the frei0r folder, then the configured install path.
TEST(ModuleLocatorTest, LooksBesideThenInTheInstallLayout) {
  const std::vector<fs::path> candidates = ModuleCandidates("/opt/x/lib/frei0r-1/orbulet.so");
  ASSERT_EQ(candidates.size(), 3u);
  EXPECT_EQ(candidates[0], fs::path("/opt/x/lib/frei0r-1/VQOrbulet.so"));
  EXPECT_EQ(candidates[1], fs::path("/opt/x/lib/orbulet/VQOrbulet.so"));
  EXPECT_EQ(candidates[2].filename(), "VQOrbulet.so");
  EXPECT_EQ(candidates[2].parent_path().filename(), "orbulet");
}

}  // namespace
}  // namespace orbulet_frei0r
