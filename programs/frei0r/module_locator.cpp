/*
 * Asks the dynamic loader which file holds this code and turns its folder into an ordered,
 * duplicate-free list of paths; no candidate is checked for existence here.
 */
#include "programs/frei0r/module_locator.h"

#include <dlfcn.h>

#include <algorithm>
#include <system_error>

namespace orbulet_frei0r {

std::filesystem::path FilterFile() {
  Dl_info info{};
  // The function's own address makes dladdr name the binary this code is linked into.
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
    // Folding any .. lets the search below recognise a repeated folder by its text: a filter in
    // /usr/lib/frei0r-1 gives /usr/lib/orbulet here, which is then not added a second time.
    candidates.push_back((folder / ORBULET_MODULE_DIR_FROM_FILTER / ORBULET_MODULE_FILE_NAME)
                             .lexically_normal());
  }
  // The configured install, then the package's and a default install's
  // folders, for a copy of the filter placed anywhere.
  for (const char* folder : {ORBULET_INSTALLED_MODULE_DIR, "/usr/lib/orbulet", "/usr/local/lib/orbulet"}) {
    const std::filesystem::path candidate = std::filesystem::path(folder) / ORBULET_MODULE_FILE_NAME;
    if (std::find(candidates.begin(), candidates.end(), candidate) == candidates.end()) {
      candidates.push_back(candidate);
    }
  }
  return candidates;
}

}  // namespace orbulet_frei0r
