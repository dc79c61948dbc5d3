#include "programs/frei0r/module_locator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace orbulet_frei0r {
namespace {

namespace fs = std::filesystem;

// Beside the filter (the build tree), then the module's install folder next
// to the frei0r folder, then the configured install path and the package's
// and a default install's folders, each once.
TEST(ModuleLocatorTest, LooksBesideThenInTheInstallLayout) {
  const std::vector<fs::path> candidates = ModuleCandidates("/opt/x/lib/frei0r-1/orbulet.so");
  ASSERT_GE(candidates.size(), 4u);
  EXPECT_EQ(candidates[0], fs::path("/opt/x/lib/frei0r-1/VQOrbulet.so"));
  EXPECT_EQ(candidates[1], fs::path("/opt/x/lib/orbulet/VQOrbulet.so"));
  EXPECT_EQ(candidates[2], fs::path(ORBULET_INSTALLED_MODULE_DIR) / "VQOrbulet.so");
  const std::vector<fs::path> rest(candidates.begin() + 2, candidates.end());
  for (const char* installed : {"/usr/lib/orbulet/VQOrbulet.so", "/usr/local/lib/orbulet/VQOrbulet.so"}) {
    EXPECT_EQ(std::count(rest.begin(), rest.end(), fs::path(installed)), 1) << installed;
  }
}

}  // namespace
}  // namespace orbulet_frei0r
