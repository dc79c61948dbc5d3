/*
 * Searches the PATH folders in order, or /usr/bin and /bin when PATH is unset.
 */
#include "programs/orbulet/program_on_path.h"

#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>

namespace cli {

std::optional<std::filesystem::path> FindOnPath(std::string_view name) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    // An empty entry, as in "/bin::/usr/bin", means the current folder.
    const std::filesystem::path candidate = std::filesystem::path(folder.empty() ? "." : folder) / name;
    // Directories can pass X_OK too, hence the second test.
    if (access(candidate.c_str(), X_OK) == 0 && !std::filesystem::is_directory(candidate)) {
      return candidate;
    }
  }
  return std::nullopt;
}

}  // namespace cli
