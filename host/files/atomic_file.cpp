#include "host/files/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "host/files/temporary_files.h"
#include "host/files/temporary_names.h"
#include "host/files/write_all.h"

namespace host {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const fs::path& path, const std::string& what, int error) {
  throw FileWriteError("cannot write " + path.string() + ": " + what + std::strerror(error));
}

fs::path TemporaryName(const fs::path& path) {
  static std::atomic<unsigned long> counter{0};
  // Of a bounded length, so that it fits wherever the final name does.
  return path.parent_path() / TemporaryFileName(::getpid(), ++counter);
}

}  // namespace

void WriteFileAtomically(const fs::path& path, const std::vector<unsigned char>& bytes,
                         std::optional<unsigned> mode) {
  std::error_code status_error;
  if (fs::is_directory(path, status_error)) {
    Fail(path, "", EISDIR);
  }
  const fs::path temporary = TemporaryName(path);
  // With a mode to keep, nobody else may read the bytes before it is set.
  const int fd =
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode ? 0600 : 0666);
  if (fd < 0) {
    Fail(path,
         "cannot create a file in " +
             (path.parent_path().empty() ? std::string(".") : path.parent_path().string()) + ": ",
         errno);
  }
  const TemporaryFileSlot slot(temporary.c_str());
  int error = mode && ::fchmod(fd, static_cast<mode_t>(*mode & 07777)) != 0 ? errno : 0;
  if (error == 0) error = WriteAll(fd, bytes.data(), bytes.size());
  // close reports what a network or quota-limited file system deferred.
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    Fail(path, "", error);
  }
}

void MakeParentFolder(const fs::path& path) {
  const fs::path parent = path.parent_path();
  if (parent.empty()) return;
  std::error_code error;
  fs::create_directories(parent, error);
  if (error) {
    throw FileWriteError("cannot create " + parent.string() + ": " + error.message());
  }
}

}  // namespace host
