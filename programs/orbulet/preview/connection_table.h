// The connections a server holds at once, bounded. When every place is
// taken, the connection that has waited longest for its next request (an
// idle keep-alive connection, or a client sending its request slowly) is cut
// to make room; when every connection is busy with a request, the newcomer
// is refused. A connection busy with a request is never cut.
//
// Each connection is served by one thread for its whole life, so the
// calling thread names the connection.
#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

namespace preview {

class ConnectionTable {
 public:
  explicit ConnectionTable(std::size_t capacity) : capacity_(capacity) {}

  // Takes a place for the calling thread's connection on socket `fd`,
  // cutting the longest-waiting one when full. False when every place is
  // busy or the table is closing.
  bool Admit(int fd);
  // Gives the calling thread's place back; before its socket is closed, so
  // that a cut never reaches a reused descriptor.
  void Leave();
  // The calling thread's connection waits for a request (may be cut) or
  // handles one (may not).
  void MarkWaiting();
  void MarkBusy();
  bool Busy();
  // Whether the calling thread's client has closed its end (or the
  // connection was cut): an event stream's way to notice a page gone
  // without writing to it.
  bool PeerClosed();
  // Cuts every connection and admits no more: for stopping the server.
  void CloseAll();

 private:
  struct Entry {
    std::thread::id thread;
    int fd = -1;
    bool busy = false;
    bool cut = false;
    std::chrono::steady_clock::time_point waiting_since;
  };
  Entry* Find(std::thread::id thread);
  static void Cut(Entry& entry);

  const std::size_t capacity_;
  std::mutex mutex_;
  std::vector<Entry> entries_;
  bool closing_ = false;
};

}  // namespace preview
