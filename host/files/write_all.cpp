/*
 * Moves the pointer and the remaining size past what each write(2) took, so a partial write
 * resumes at its first unwritten byte.
 */
#include "host/files/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace host {

int WriteAll(int fd, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  while (size > 0) {
    const ssize_t written = ::write(fd, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

}  // namespace host
