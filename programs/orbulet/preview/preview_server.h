// The panel's HTTP server: the page's files and a small JSON API over a
// PreviewSession, on 127.0.0.1 alone. Every path starts with the access
// token ("/<token>/..."), so that the page's relative links and its event
// stream carry it without cookies; requests without it, or whose Host header
// is not this server's loopback address and port, are refused with 403.
//
//   GET  /<token>/                the panel (index.html and its files)
//   GET  /<token>/api/controls    controls, their states, flags, scene, document
//   PUT  /<token>/api/scene       {"document": {...}}: replace the scene
//   POST /<token>/api/param       {"name", "entry", "seconds"}: one scene entry
//   GET  /<token>/api/values?seconds=S   every control's value at S
//   POST /<token>/api/render      {"frame", "draft", "path"}: image/png, or
//                                 409 when a newer request superseded it
//   POST /<token>/api/save        write the document to the scene file
//   POST /<token>/api/range       {"first", "last"}: render files; DELETE cancels
//   GET  /<token>/api/events      server-sent events: progress, range
//
// Bodies over the size limit get 413, bodies that are not JSON or lack a
// field get 400 with the reason.
#pragma once

#include <memory>
#include <string>

#include "programs/orbulet/preview/event_feed.h"
#include "programs/orbulet/preview/preview_session.h"

namespace httplib {
class Server;
}

namespace preview {

class PreviewServer {
 public:
  static constexpr std::size_t kMaxBodyBytes = 1 << 20;

  PreviewServer(PreviewSession& session, EventFeed& feed, std::string token);
  ~PreviewServer();
  PreviewServer(const PreviewServer&) = delete;
  PreviewServer& operator=(const PreviewServer&) = delete;

  // Binds 127.0.0.1 on a free port chosen by the system; throws
  // std::runtime_error when it cannot.
  int Bind();
  // "http://127.0.0.1:PORT/<token>/"
  std::string Url() const;
  // Serves until Stop(), from any thread.
  void Run();
  // Whether Run() has started listening: a Stop() before that point would
  // find nothing to stop, so a thread that starts Run() waits for this.
  bool serving() const;
  void Stop();

 private:
  void Route();

  PreviewSession& session_;
  EventFeed& feed_;
  std::string token_;
  int port_ = 0;
  std::unique_ptr<httplib::Server> server_;
};

}  // namespace preview
