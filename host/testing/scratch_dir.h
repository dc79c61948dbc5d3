// A folder of the running test's own under the temporary folder (TMPDIR),
// empty when the test asks for it and named after the test, so that the files
// of a failed test are easy to find and no two tests of one run share one.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace host::testing {

inline std::filesystem::path ScratchDir() {
  const ::testing::TestInfo& test = *::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string("orbulet_") + test.test_suite_name() + "_" + test.name();
  std::replace(name.begin(), name.end(), '/', '_');  // parameterised tests
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace host::testing
