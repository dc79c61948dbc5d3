#include "programs/frei0r/host_string.h"

#include <fcntl.h>
#include <unistd.h>

#include <optional>

namespace orbulet_frei0r {
namespace {

// Copies `bytes` bytes at `address` into `out` through a pipe of this call's
// own: the kernel does the reading and answers EFAULT for memory that cannot
// be read. False for such memory; nothing when no pipe can be had.
std::optional<bool> CheckedCopy(void* out, const void* address, std::size_t bytes) {
  int pipe_ends[2];
  if (pipe2(pipe_ends, O_CLOEXEC) != 0) {
    return std::nullopt;
  }
  const bool copied = write(pipe_ends[1], address, bytes) == static_cast<ssize_t>(bytes) &&
                      read(pipe_ends[0], out, bytes) == static_cast<ssize_t>(bytes);
  close(pipe_ends[0]);
  close(pipe_ends[1]);
  return copied;
}

}  // namespace

const char* HostString(const void* value) {
  if (value == nullptr) {
    return nullptr;
  }
  const char* pointed = nullptr;
  const std::optional<bool> slot = CheckedCopy(&pointed, value, sizeof pointed);
  if (!slot) {
    // No way to check: frei0r's form.
    return *static_cast<const char* const*>(value);
  }
  // frei0r's form: the slot holds a pointer to readable text. Text read as
  // an address points nowhere (eight characters make an address no process
  // has), so that is GStreamer's form.
  char first = 0;
  if (*slot && pointed != nullptr && CheckedCopy(&first, pointed, 1).value_or(true)) {
    return pointed;
  }
  return static_cast<const char*>(value);
}

}  // namespace orbulet_frei0r
