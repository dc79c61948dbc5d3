#include "programs/orbulet/standard_streams.h"

#include <fcntl.h>

#include <cerrno>

namespace cli {

void OpenClosedStandardStreams() {
  // In order: open takes the lowest free number, which is the closed one
  // once those below it are open.
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    }
  }
}

}  // namespace cli
