// One connection's socket as the HTTP library reads and writes it, with the
// time limits a local server needs against clients that hold it up: a
// request must arrive whole (line, headers and body) by a deadline set when
// its first byte comes, however slowly the bytes trickle in, and each write
// must make progress within a timeout.
#pragma once

#include <httplib.h>

#include <array>
#include <chrono>
#include <cstddef>

namespace preview {

class DeadlineStream : public httplib::Stream {
 public:
  DeadlineStream(int fd, std::chrono::milliseconds write_timeout)
      : fd_(fd), write_timeout_(write_timeout) {}

  // Waits up to `timeout` for a request's first byte (or the peer closing,
  // which the next read reports); false when nothing came.
  bool WaitForRequest(std::chrono::milliseconds timeout);
  void SetReadDeadline(std::chrono::steady_clock::time_point deadline) { deadline_ = deadline; }

  bool is_readable() const override;
  bool is_writable() const override;
  ssize_t read(char* ptr, size_t size) override;
  ssize_t write(const char* ptr, size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  socket_t socket() const override { return fd_; }

 private:
  // Polls the socket for `events` until `limit` is over.
  bool Ready(short events, std::chrono::milliseconds limit) const;
  std::chrono::milliseconds UntilDeadline() const;

  int fd_;
  std::chrono::milliseconds write_timeout_;
  std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::now();
  // The library reads request lines a byte at a time.
  std::array<char, 4096> buffer_{};
  std::size_t buffered_begin_ = 0;
  std::size_t buffered_end_ = 0;
};

}  // namespace preview
