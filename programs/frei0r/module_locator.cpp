#include "programs/frei0r/module_locator.h"

#include <dlfcn.h>

#include <system_error>

namespace orbulet_frei0r {

std::filesystem::path FilterFile() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&FilterFile), &info) == 0 || info.dli_fname == nullptr) {
    return {};
  }
  std::error_code error;
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(info.dli_fname, error);
  return error ? std::filesystem::path(info.dli_fname) : resolved;
}

std::vector<std::filesystem::path> ModuleCandidates(const std::filesystem::path& filter_file) {
  std::vector<std::filesystem::path> candidates;
  if (!filter_file.empty()) {
    const std::filesystem::path folder = filter_file.parent_path();
    candidates.push_back(folder / ORBULET_MODULE_FILE_NAME);
    candidates.push_back((folder / ORBULET_MODULE_DIR_FROM_FILTER / ORBULET_MODULE_FILE_NAME)
                             .lexically_normal());
  }
  candidates.emplace_back(std::filesystem::path(ORBULET_INSTALLED_MODULE_DIR) /
                          ORBULET_MODULE_FILE_NAME);
  return candidates;
}

}  // namespace orbulet_frei0r
