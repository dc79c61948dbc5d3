/*
 * Checks what the loader refuses, and why, on real files in a scratch folder: the module cut at
 * several lengths, a text file, and names without a slash. Refusal turns each attempt into a
 * string, so that a test can search the message for the expected reason.
 */
#include "host/core/session/module_loader.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace host {
namespace {

namespace fs = std::filesystem;

class ModuleLoader : public ::testing::Test {
 protected:
  // The folder carries the test's name, so tests of this fixture do not share files. Leftovers of
  // an earlier run go first, since copy_file fails when its target exists.
  ModuleLoader()
      : dir_(fs::temp_directory_path() /
             (std::string("orbulet_loader_") +
              ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }

  // The real module cut to its first `bytes` bytes.
  fs::path Truncated(std::uintmax_t bytes) {
    const fs::path file = dir_ / ("cut_" + std::to_string(bytes) + ".so");
    fs::copy_file(ORBULET_MODULE_PATH, file);
    fs::resize_file(file, bytes);
    return file;
  }

  // A load that succeeds gives "(loaded)", which contains none of the expected reasons, so the
  // caller's search fails and prints it.
  std::string Refusal(const std::string& path) {
    try {
      LoadedModule module(path);
    } catch (const ModuleLoadError& error) {
      return error.what();
    }
    return "(loaded)";
  }

  fs::path dir_;
};

TEST_F(ModuleLoader, CutShortFilesAreRefusedBeforeLoading) {
  const std::uintmax_t size = fs::file_size(ORBULET_MODULE_PATH);
  const struct {
    std::uintmax_t bytes;
    const char* message;
  } cases[] = {
      {10, "too short for a shared library"},
      {100, "program headers lie past the end"},
      {size / 2, "past the end"},
      {size - 1, "section table lies past the end"},
  };
  for (const auto& c : cases) {
    const fs::path file = Truncated(c.bytes);
    const std::string message = Refusal(file.string());
    EXPECT_NE(message.find(file.string()), std::string::npos) << message;
    EXPECT_NE(message.find(c.message), std::string::npos) << c.bytes << ": " << message;
  }
  // 200 bytes are more than the 100 that got past the length check above, so the missing header is
  // what must be reported.
  std::ofstream(dir_ / "text.so") << std::string(200, 'x');
  EXPECT_NE(Refusal((dir_ / "text.so").string()).find("no ELF header"), std::string::npos);
}

TEST_F(ModuleLoader, ANameWithoutASlashIsTheFileInTheCurrentFolder) {
  // A module copied under the name of a system library: the loader must
  // open this file, not search the system's library path for the name.
  fs::copy_file(ORBULET_MODULE_PATH, dir_ / "libm.so.6");
  const fs::path previous = fs::current_path();
  fs::current_path(dir_);
  std::string message = "(loaded)";
  try {
    LoadedModule module("libm.so.6");
    EXPECT_NE(module.entry(), nullptr);
  } catch (const ModuleLoadError& error) {
    message = error.what();
  }
  // Must run before the current folder is restored: the name has to be looked up in the scratch
  // folder, where no such file exists.
  const std::string absent = Refusal("libz.so.1");  // on the system, not here
  fs::current_path(previous);
  EXPECT_EQ(message, "(loaded)");
  EXPECT_NE(absent.find("not found"), std::string::npos) << absent;
}

}  // namespace
}  // namespace host
