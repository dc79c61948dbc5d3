// The panel's HTTP server: the page's files and a small JSON API over a
// PreviewSession, on 127.0.0.1 alone. Every path starts with the access
// token ("/<token>/..."), so that the page's relative links and its event
// stream carry it without cookies; requests without it, whose Host header is
// not this server's loopback address and port, or that a browser sent from
// another page, are refused with 403 (see access_guard.h).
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
//   GET  /<token>/api/events      server-sent events: progress, range, edit,
//                                 scene (the page's shared worker holds one
//                                 stream for all of a browser's tabs)
//
// Requests that change anything are JSON (415 otherwise). Bodies over their
// limit get 413, whether sent with a length or in chunks; bodies that are
// not JSON, nest too deep, give a key twice, lack a field or hold a value out
// of its range get 400 with the reason.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "host/scene/scene.h"
#include "programs/orbulet/preview/event_feed.h"
#include "programs/orbulet/preview/guarded_server.h"
#include "programs/orbulet/preview/preview_session.h"

namespace preview {

class PreviewServer {
 public:
  static constexpr std::size_t kMaxBodyBytes = 1 << 20;
  // A scene replaced through the page may be as large as a scene file (and
  // the few bytes of its envelope).
  static constexpr std::size_t kMaxSceneBodyBytes = host::kMaxSceneFileBytes + 4096;
  // Each browser holds one stream (its tabs share it); room for a few.
  static constexpr int kMaxEventStreams = 8;

  PreviewServer(PreviewSession& session, EventFeed& feed, std::string token,
                const ConnectionLimits& limits = {});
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
  std::atomic<int> event_streams_{0};
  std::unique_ptr<GuardedServer> server_;
};

}  // namespace preview
