#include "module_path.h"

#include <system_error>

namespace cli {

std::filesystem::path DefaultModulePath() {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    return kModuleFileName;  // let the loader report the missing file
  }
  return executable.parent_path() / kModuleFileName;
}

}  // namespace cli
