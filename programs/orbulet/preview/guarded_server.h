// An HTTP server for the loopback address that a stray or hostile local
// client cannot exhaust: connections are bounded (the longest-waiting one is
// cut to make room, see ConnectionTable), a connection with no request for
// `idle_timeout` is closed, a request must arrive whole within
// `request_timeout` of its first byte, and a write that makes no progress
// for `write_timeout` ends its connection. Handlers are the library's.
#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <functional>

#include "programs/orbulet/preview/connection_table.h"

namespace preview {

struct ConnectionLimits {
  // A browser opens six connections per server; room for a few browsers and
  // command-line clients.
  std::size_t max_connections = 24;
  std::chrono::milliseconds idle_timeout{5000};
  std::chrono::milliseconds request_timeout{10000};
  std::chrono::milliseconds write_timeout{5000};
  int requests_per_connection = 100;
};

class GuardedServer : public httplib::Server {
 public:
  explicit GuardedServer(const ConnectionLimits& limits);

  // The check before routing (who may ask); its request counts as busy from
  // here on, so it is never cut.
  void SetGate(HandlerWithResponse gate);
  // For a handler that streams: whether its client has gone.
  bool ClientGone() { return table_.PeerClosed(); }
  // Stops listening and cuts every connection, from any thread.
  void Shutdown();

 private:
  bool process_and_close_socket(socket_t sock) override;

  ConnectionLimits limits_;
  ConnectionTable table_;
  HandlerWithResponse gate_;
};

}  // namespace preview
