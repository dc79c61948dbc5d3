#include "programs/orbulet/module_path.h"

#include <system_error>

namespace cli {

std::filesystem::path DefaultModulePath() {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    return kModuleFileName;  // let the loader report the missing file
  }
  const std::filesystem::path bin = executable.parent_path();
  const std::filesystem::path built = bin / kModuleFileName;
  const std::filesystem::path installed = bin.parent_path() / kInstalledModuleDir / kModuleFileName;
  if (!std::filesystem::exists(built, error) && std::filesystem::exists(installed, error)) {
    return installed;
  }
  return built;
}

}  // namespace cli
