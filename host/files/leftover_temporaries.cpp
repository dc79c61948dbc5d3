#include "host/files/leftover_temporaries.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <set>
#include <string>
#include <system_error>

#include "host/files/private_temporary_folder.h"
#include "host/files/temporary_names.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// Removes each entry of `folder` whose name `writer_of` reads as a leftover
// of a gone writer and whose own type (not a link's target) is `type`.
template <typename WriterOf>
int RemoveLeftovers(const fs::path& folder, WriterOf writer_of, mode_t type) {
  const uid_t user = ::geteuid();
  int removed = 0;
  std::error_code error;
  for (fs::directory_iterator entry(folder, error); !error && entry != fs::directory_iterator();
       entry.increment(error)) {
    const std::optional<pid_t> writer = writer_of(entry->path().filename().string());
    if (!writer || !ProcessIsGone(*writer)) continue;
    struct stat status {};
    if (::lstat(entry->path().c_str(), &status) != 0 || (status.st_mode & S_IFMT) != type ||
        status.st_uid != user) {
      continue;
    }
    // remove_all removes links inside the folder, never what they point to.
    std::error_code ignored;
    if (type == S_IFDIR ? fs::remove_all(entry->path(), ignored) > 0
                        : fs::remove(entry->path(), ignored)) {
      ++removed;
    }
  }
  return removed;
}

}  // namespace

bool ProcessIsGone(pid_t pid) {
  // EPERM: a process of another user runs under that PID.
  return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH;
}

int RemoveLeftoverFiles(const fs::path& folder) {
  return RemoveLeftovers(folder, [](const std::string& name) { return WriterOfTemporaryFile(name); },
                         S_IFREG);
}

int RemoveLeftoverPrivateFolders(const fs::path& folder) {
  return RemoveLeftovers(folder, [](const std::string& name) { return WriterOfPrivateFolder(name); },
                         S_IFDIR);
}

void RemoveLeftoverTemporaries(const std::vector<fs::path>& folders) noexcept {
  try {
    std::set<fs::path> seen;
    for (const fs::path& folder : folders) {
      const fs::path normal = folder.empty() ? fs::path(".") : folder.lexically_normal();
      if (seen.insert(normal).second) RemoveLeftoverFiles(normal);
    }
    RemoveLeftoverPrivateFolders(SystemTemporaryFolder());
  } catch (const std::exception&) {
    // A TMPDIR that names no folder is reported where a folder is needed.
  }
}

}  // namespace host
