#include "programs/orbulet/preview/guarded_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string_view>

#include "programs/orbulet/preview/deadline_stream.h"

namespace preview {
namespace {

constexpr std::chrono::milliseconds kRefusalDrain{50};

// Every place is busy with a request: say so at once rather than keep the
// client waiting behind them.
void RefuseBusy(int fd) {
  constexpr std::string_view kAnswer =
      "HTTP/1.1 503 Service Unavailable\r\nConnection: close\r\nRetry-After: 1\r\n"
      "Content-Type: text/plain\r\nContent-Length: 38\r\n\r\nevery connection is busy; retry later\n";
  static_assert(kAnswer.size() - kAnswer.find("\r\n\r\n") - 4 == 38);
  // A fresh socket's send buffer takes this at once; never wait for it.
  if (::send(fd, kAnswer.data(), kAnswer.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0) return;
  // Closing with the request unread would reset the connection, and the
  // client could lose the answer: read what it sent first, briefly.
  ::shutdown(fd, SHUT_WR);
  const auto end = std::chrono::steady_clock::now() + kRefusalDrain;
  char discard[4096];
  for (std::size_t drained = 0; drained < 64 * 1024;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    pollfd entry{fd, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&entry, 1, static_cast<int>(left.count())) <= 0) return;
    const ssize_t received = ::recv(fd, discard, sizeof discard, MSG_DONTWAIT);
    if (received <= 0) return;
    drained += static_cast<std::size_t>(received);
  }
}

}  // namespace

GuardedServer::GuardedServer(const ConnectionLimits& limits)
    : limits_(limits), table_(limits.max_connections) {
  // Enough workers for every admitted connection, plus a few that turn
  // away newcomers or take the place of a connection being cut.
  new_task_queue = [threads = limits.max_connections + 4] { return new httplib::ThreadPool(threads); };
  set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    table_.MarkBusy();
    return gate_ ? gate_(req, res) : HandlerResponse::Unhandled;
  });
}

void GuardedServer::SetGate(HandlerWithResponse gate) { gate_ = std::move(gate); }

void GuardedServer::Shutdown() {
  stop();
  table_.CloseAll();
}

bool GuardedServer::process_and_close_socket(socket_t sock) {
  bool ok = false;
  if (table_.Admit(sock)) {
    DeadlineStream stream(sock, limits_.write_timeout);
    ok = true;
    for (int served = 0; ok && served < limits_.requests_per_connection; ++served) {
      table_.MarkWaiting();
      if (!stream.WaitForRequest(limits_.idle_timeout)) break;
      stream.SetReadDeadline(std::chrono::steady_clock::now() + limits_.request_timeout);
      const bool last = served + 1 == limits_.requests_per_connection || !is_running();
      bool closed = false;
      ok = process_request(stream, last, closed, nullptr);
      // A request the library answered itself, never reaching the gate, was
      // malformed or overdue: what follows on the connection cannot be
      // trusted to start a request.
      if (closed || !table_.Busy()) break;
    }
    table_.Leave();
  } else {
    RefuseBusy(sock);
  }
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return ok;
}

}  // namespace preview
