// Writing a whole buffer to a file descriptor: write(2) may take only part of
// it or be interrupted by a signal, which a render's Ctrl-C handling makes
// likely; both are retried.
#pragma once

#include <cstddef>

namespace host {

// 0 when every byte was written, else the errno of the failing write.
int WriteAll(int fd, const void* data, std::size_t size);

}  // namespace host
