#include "programs/orbulet/module_path.h"

#include <system_error>

namespace cli {
namespace {

// From cmake/BuildFacts.cmake: the module's file name, and its install
// folder relative to the command's bin/.
constexpr const char* kModuleFileName = ORBULET_MODULE_FILE_NAME;
constexpr const char* kModuleDirFromBin = ORBULET_MODULE_DIR_FROM_BIN;

}  // namespace

std::filesystem::path DefaultModulePath() {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    return kModuleFileName;  // let the loader report the missing file
  }
  const std::filesystem::path bin = executable.parent_path();
  const std::filesystem::path built = bin / kModuleFileName;
  const std::filesystem::path installed = (bin / kModuleDirFromBin / kModuleFileName).lexically_normal();
  if (!std::filesystem::exists(built, error) && std::filesystem::exists(installed, error)) {
    return installed;
  }
  return built;
}

}  // namespace cli
