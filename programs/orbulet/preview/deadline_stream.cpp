/*
 * Puts time limits on a socket by polling before each receive or send. Reads go through a small
 * buffer and are bound by one absolute deadline, whereas each write gets a fresh timeout. For each
 * request the caller waits with WaitForRequest, then sets the deadline, then lets the library
 * read. The descriptor is used but not closed here.
 */
#include "programs/orbulet/preview/deadline_stream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace preview {
namespace {

using std::chrono::milliseconds;

void AddressOf(const sockaddr_storage& address, std::string& ip, int& port) {
  // Anything but IPv4 leaves ip and port as the caller had them.
  if (address.ss_family != AF_INET) return;
  const auto& ipv4 = reinterpret_cast<const sockaddr_in&>(address);
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &ipv4.sin_addr, text, sizeof text);
  ip = text;
  port = ntohs(ipv4.sin_port);
}

}  // namespace

bool DeadlineStream::Ready(short events, milliseconds limit) const {
  pollfd entry{fd_, events, 0};
  // The end is fixed once, so a poll interrupted by a signal resumes with the time left instead of
  // the full limit.
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const auto left = std::chrono::duration_cast<milliseconds>(end - std::chrono::steady_clock::now());
    // Clamped at zero because poll takes a negative timeout as no limit at all.
    const int result = ::poll(&entry, 1, static_cast<int>(std::max<milliseconds::rep>(left.count(), 0)));
    // Also true for a hang-up or socket error, which poll reports unasked: the next call will not
    // block, but it may bring no data.
    if (result > 0) return true;
    if (result == 0 || errno != EINTR) return false;
  }
}

milliseconds DeadlineStream::UntilDeadline() const {
  return std::max(milliseconds(0), std::chrono::duration_cast<milliseconds>(
                                       deadline_ - std::chrono::steady_clock::now()));
}

bool DeadlineStream::WaitForRequest(milliseconds timeout) {
  // Bytes left over from an earlier receive count as a request's start; poll cannot see them,
  // since they have already left the socket.
  return buffered_begin_ < buffered_end_ || Ready(POLLIN, timeout);
}

bool DeadlineStream::is_readable() const {
  return buffered_begin_ < buffered_end_ || Ready(POLLIN, UntilDeadline());
}

bool DeadlineStream::is_writable() const { return Ready(POLLOUT, write_timeout_); }

ssize_t DeadlineStream::read(char* ptr, size_t size) {
  // Bytes already buffered are handed out even after the deadline; it is checked only when more
  // must be received.
  if (buffered_begin_ == buffered_end_) {
    // Overdue even while bytes keep coming: a client trickling its request
    // would hold the connection for ever otherwise.
    if (std::chrono::steady_clock::now() >= deadline_ || !Ready(POLLIN, UntilDeadline())) return -1;
    ssize_t received;
    do {
      received = ::recv(fd_, buffer_.data(), buffer_.size(), 0);
    } while (received < 0 && errno == EINTR);
    // Zero means the peer closed and is passed on as it is; the buffer stays empty.
    if (received <= 0) return received;
    buffered_begin_ = 0;
    buffered_end_ = static_cast<std::size_t>(received);
  }
  // May return less than asked. With 300 bytes buffered, a request for 1 returns 1 and leaves 299
  // for later calls, without touching the socket.
  const std::size_t count = std::min(size, buffered_end_ - buffered_begin_);
  std::memcpy(ptr, buffer_.data() + buffered_begin_, count);
  buffered_begin_ += count;
  return static_cast<ssize_t>(count);
}

ssize_t DeadlineStream::write(const char* ptr, size_t size) {
  if (!is_writable()) return -1;
  ssize_t sent;
  do {
    // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE. The
    // count sent can be smaller than size.
    sent = ::send(fd_, ptr, size, MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  return sent;
}

void DeadlineStream::get_remote_ip_and_port(std::string& ip, int& port) const {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (::getpeername(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0) AddressOf(address, ip, port);
}

void DeadlineStream::get_local_ip_and_port(std::string& ip, int& port) const {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0) AddressOf(address, ip, port);
}

}  // namespace preview
