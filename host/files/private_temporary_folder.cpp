/*
 * Makes one folder per process with mkdtemp and deletes it at normal exit. PrivateTemporaryFolder
 * holds a static Folder, whose constructor takes the parent from SystemTemporaryFolder and a name
 * with this PID from PrivateFolderTemplate, and whose destructor removes the tree.
 */
#include "host/files/private_temporary_folder.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "host/files/temporary_names.h"

namespace host {

namespace fs = std::filesystem;

fs::path SystemTemporaryFolder() {
  const char* tmpdir = std::getenv("TMPDIR");
  if (tmpdir == nullptr) return "/tmp";
  if (*tmpdir == '\0') {
    throw std::runtime_error(
        "TMPDIR is set but empty: set it to a folder this user may write in, or unset it "
        "(temporary files then go to /tmp)");
  }
  std::error_code error;
  // With an error_code, a path that cannot be examined gives false and so ends in the message
  // below, not in a filesystem_error.
  if (!fs::is_directory(tmpdir, error)) {
    throw std::runtime_error("TMPDIR is \"" + std::string(tmpdir) +
                             "\", which is no folder: make it, set TMPDIR to a folder this "
                             "user may write in, or unset it (temporary files then go to /tmp)");
  }
  return tmpdir;
}

namespace {

class Folder {
 public:
  Folder() {
    std::string name = (SystemTemporaryFolder() / PrivateFolderTemplate(::getpid())).string();
    // mkdtemp writes the final name over the X's, so it needs a writable, null-terminated copy.
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) {
      throw std::runtime_error("cannot make a temporary folder " + name + ": " +
                               std::strerror(errno) +
                               "; set TMPDIR to a folder this user may write in");
    }
    path_ = buffer.data();
  }
  ~Folder() {
    // A destructor must not throw, so a failed removal is dropped.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

}  // namespace

const fs::path& PrivateTemporaryFolder() {
  // If the constructor throws, the static stays unmade and the next call tries again.
  static const Folder folder;
  return folder.path();
}

}  // namespace host
