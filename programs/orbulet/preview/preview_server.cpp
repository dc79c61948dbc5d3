#include "programs/orbulet/preview/preview_server.h"

#include <httplib.h>

#include <chrono>

#include "host/core/pixels/memory_reach.h"
#include "host/scene/scene_error.h"
#include "programs/orbulet/preview/access_guard.h"
#include "programs/orbulet/preview/request_fields.h"
#include "programs/orbulet/preview/web_assets.h"

namespace preview {
namespace {

using nlohmann::json;

constexpr const char* kLoopback = "127.0.0.1";
// How often an idle event stream sends a comment, which is also when it
// notices that the page went away.
constexpr std::chrono::seconds kEventKeepAlive{5};
constexpr std::chrono::milliseconds kEventPoll{200};

void SendJson(httplib::Response& res, int status, const json& body) {
  res.status = status;
  res.set_content(body.dump(), "application/json");
}

void SendError(httplib::Response& res, int status, const std::string& reason) {
  SendJson(res, status, {{"error", reason}});
}

// The tab that sent an edit, so that the other tabs' copies follow it and
// its own does not apply it twice: a short name the page makes up.
std::string TabOf(const httplib::Request& req) {
  std::string tab = req.get_header_value("X-Panel-Tab");
  if (tab.size() > 40 || tab.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyz-") != std::string::npos) {
    throw RequestError("X-Panel-Tab must be a short name of lower-case letters and digits");
  }
  return tab;
}

// Turns the failures an API handler may meet into answers: the request's
// fault is 400 (413 for a body too large) with the reason, and so is a scene
// larger than this process's memory limits let it hold, like the panel's
// own size checks; anything else 500.
template <typename Handler>
void Answer(httplib::Response& res, Handler&& handler) {
  try {
    handler();
  } catch (const BodyTooLarge& error) {
    SendError(res, 413, error.what());
    // The rest of the body is still coming; the connection cannot be reused.
    res.set_header("Connection", "close");
  } catch (const RequestError& error) {
    SendError(res, 400, error.what());
  } catch (const host::SceneError& error) {
    SendError(res, 400, error.what());
  } catch (const host::MemoryShortError& error) {
    SendError(res, 400, error.what());
  } catch (const std::exception& error) {
    SendError(res, 500, error.what());
  }
}

template <typename Handler>
httplib::Server::Handler Api(Handler handler) {
  return [handler](const httplib::Request& req, httplib::Response& res) {
    Answer(res, [&] { handler(req, res); });
  };
}

// A handler of a JSON body of at most `limit` bytes, read here rather than
// by the library, which would read a chunked body of any size. (The
// library refuses a declared length beyond the largest limit itself.)
template <typename Handler>
httplib::Server::HandlerWithContentReader ApiWithBody(std::size_t limit, Handler handler) {
  return [limit, handler](const httplib::Request& req, httplib::Response& res,
                          const httplib::ContentReader& reader) {
    Answer(res, [&] {
      // Longer than any body is read: refused before reading, as the
      // library would not pass it on.
      if (req.has_header("Content-Length") &&
          req.get_header_value<std::uint64_t>("Content-Length") > PreviewServer::kMaxSceneBodyBytes) {
        throw BodyTooLarge("the request body is larger than the " + std::to_string(limit) +
                           " bytes this request may have");
      }
      handler(req, res, ParseBody(ReadBody(reader, limit, PreviewServer::kMaxSceneBodyBytes)));
    });
  };
}

// Every answer: never cached (it carries live state), never sniffed, the
// token never leaked to another site as a referrer, and nothing fetched from
// anywhere but this server.
void SetCommonHeaders(httplib::Response& res) {
  res.set_header("Cache-Control", "no-store");
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_header("Referrer-Policy", "no-referrer");
  res.set_header("Content-Security-Policy",
                 "default-src 'self'; img-src 'self' blob:; connect-src 'self' blob:; "
                 "frame-ancestors 'none'");
}

bool ChangesState(const std::string& method) {
  return method == "POST" || method == "PUT" || method == "DELETE";
}

}  // namespace

PreviewServer::PreviewServer(PreviewSession& session, EventFeed& feed, std::string token,
                             const ConnectionLimits& limits)
    : session_(session), feed_(feed), token_(std::move(token)),
      server_(std::make_unique<GuardedServer>(limits)) {
  // The largest body any request may have; each route holds its own.
  server_->set_payload_max_length(kMaxSceneBodyBytes);
  // A response goes out as headers, then body: with Nagle's algorithm the
  // body waits for the client's delayed acknowledgement, some 40 ms a
  // request, which a drag would feel.
  server_->set_tcp_nodelay(true);
  Route();
}

PreviewServer::~PreviewServer() { Stop(); }

int PreviewServer::Bind() {
  port_ = server_->bind_to_any_port(kLoopback);
  if (port_ <= 0) {
    throw std::runtime_error("cannot listen on 127.0.0.1");
  }
  return port_;
}

std::string PreviewServer::Url() const {
  return "http://" + std::string(kLoopback) + ":" + std::to_string(port_) + "/" + token_ + "/";
}

void PreviewServer::Run() { server_->listen_after_bind(); }

bool PreviewServer::serving() const { return server_->is_running(); }

void PreviewServer::Stop() {
  feed_.Close();
  server_->Shutdown();
}

void PreviewServer::Route() {
  const std::string prefix = "/" + token_;
  server_->SetGate([this, prefix](const httplib::Request& req, httplib::Response& res) {
    SetCommonHeaders(res);
    const auto refuse = [&](int status, const std::string& reason) {
      SendError(res, status, reason);
      // A body the request may carry is never read.
      res.set_header("Connection", "close");
      return httplib::Server::HandlerResponse::Handled;
    };
    if (!HostHeaderAllowed(req.get_header_value("Host"), port_)) {
      return refuse(403, "the Host header does not name this server");
    }
    if (req.method != "GET" && req.method != "HEAD" && !ChangesState(req.method)) {
      return refuse(405, req.method.substr(0, 20) + " is not a method of this server");
    }
    const std::string_view path = req.path;
    if (path == prefix) {  // the folder without its slash: relative links need it
      res.set_redirect(prefix + "/");
      return httplib::Server::HandlerResponse::Handled;
    }
    const bool has_token = path.size() > prefix.size() && path[prefix.size()] == '/' &&
                           TokenMatches(path.substr(0, prefix.size()), prefix);
    if (!has_token) {
      return refuse(403, "the address lacks the access token printed at start");
    }
    const bool api = path.substr(prefix.size()).starts_with("/api/");
    if (const std::string problem = ForeignRequestProblem(
            req.get_header_value("Origin"), req.get_header_value("Sec-Fetch-Site"), api, port_);
        !problem.empty()) {
      return refuse(403, problem);
    }
    if (ChangesState(req.method) && !IsJsonContentType(req.get_header_value("Content-Type"))) {
      return refuse(415, "a request that changes anything must be sent as application/json");
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });

  server_->Get(prefix + "/api/controls", Api([this](const httplib::Request&, httplib::Response& res) {
    SendJson(res, 200, session_.Describe());
  }));

  server_->Put(prefix + "/api/scene",
               ApiWithBody(kMaxSceneBodyBytes, [this](const httplib::Request& req, httplib::Response& res,
                                                      const json& body) {
    SendJson(res, 200, session_.ReplaceScene(Field(body, "document"), TabOf(req)));
  }));

  server_->Post(prefix + "/api/param",
                ApiWithBody(kMaxBodyBytes, [this](const httplib::Request& req, httplib::Response& res,
                                                  const json& body) {
    const json& name = Field(body, "name");
    if (!name.is_string()) throw RequestError("\"name\" must be a control's name");
    SendJson(res, 200,
             session_.SetParam(name.get<std::string>(), Field(body, "entry"),
                               NumberField(body, "seconds", 0.0), TabOf(req)));
  }));

  server_->Get(prefix + "/api/values", Api([this](const httplib::Request& req, httplib::Response& res) {
    const double seconds =
        req.has_param("seconds") ? ParseNumber(req.get_param_value("seconds"), "seconds") : 0.0;
    SendJson(res, 200, session_.ValuesAt(seconds));
  }));

  server_->Post(prefix + "/api/render",
                ApiWithBody(kMaxBodyBytes, [this](const httplib::Request&, httplib::Response& res,
                                                  const json& body) {
    FrameRequest request;
    request.frame = WholeField(body, "frame");
    if (body.contains("draft")) request.draft_factor = WholeField(body, "draft");
    if (body.contains("path")) {
      const json& path = body.at("path");
      if (path != "smart" && path != "plain") throw RequestError("\"path\" must be smart or plain");
      request.path = path == "plain" ? host::RenderPath::kPlain : host::RenderPath::kSmart;
    }
    const std::optional<Picture> picture = session_.Render(request);
    if (!picture) {
      SendError(res, 409, "superseded by a newer request");
      return;
    }
    res.set_header("X-Render-Milliseconds", std::to_string(picture->milliseconds));
    res.set_header("X-Picture-Size",
                   std::to_string(picture->width) + "x" + std::to_string(picture->height));
    res.set_content(reinterpret_cast<const char*>(picture->png.data()), picture->png.size(),
                    "image/png");
  }));

  server_->Post(prefix + "/api/save",
                ApiWithBody(kMaxBodyBytes, [this](const httplib::Request&, httplib::Response& res,
                                                  const json&) {
    SendJson(res, 200, {{"file", session_.Save().string()}});
  }));

  server_->Post(prefix + "/api/range",
                ApiWithBody(kMaxBodyBytes, [this](const httplib::Request&, httplib::Response& res,
                                                  const json& body) {
    SendJson(res, 202, session_.StartRangeRender(WholeField(body, "first"), WholeField(body, "last")));
  }));

  // Cancelling takes no body; a body sent anyway is read within the limit.
  server_->Delete(prefix + "/api/range",
                  [this](const httplib::Request&, httplib::Response& res,
                         const httplib::ContentReader& reader) {
    Answer(res, [&] {
      ReadBody(reader, kMaxBodyBytes, kMaxSceneBodyBytes);
      session_.CancelRangeRender();
      SendJson(res, 200, {{"cancelled", true}});
    });
  });

  server_->Get(prefix + "/api/events", [this](const httplib::Request&, httplib::Response& res) {
    if (++event_streams_ > kMaxEventStreams) {
      --event_streams_;
      SendError(res, 503, "too many event streams; each browser needs one for all its tabs");
      return;
    }
    res.set_header("X-Accel-Buffering", "no");
    res.set_chunked_content_provider(
        "text/event-stream",
        [this, seen = feed_.Latest()](std::size_t, httplib::DataSink& sink) mutable {
          // Waits in short steps, so that a page gone frees its connection
          // at once rather than at the next write.
          std::vector<FeedEvent> events;
          for (auto waited = std::chrono::milliseconds(0); events.empty() && waited < kEventKeepAlive;
               waited += kEventPoll) {
            if (server_->ClientGone()) return false;
            events = feed_.After(seen, kEventPoll);
            if (feed_.closed()) break;
          }
          if (feed_.closed()) {
            sink.done();
            return false;
          }
          if (events.empty()) {
            const std::string comment = ": idle\n\n";
            return sink.write(comment.data(), comment.size());
          }
          for (const FeedEvent& event : events) {
            if (!sink.write(event.text.data(), event.text.size())) return false;
            seen = event.sequence;
          }
          return true;
        },
        [this](bool) { --event_streams_; });
  });

  // The page's own files, the panel at the folder itself.
  server_->Get(prefix + R"(/([a-z_]*\.?[a-z]*))", [](const httplib::Request& req, httplib::Response& res) {
    const std::string name = req.matches[1].str().empty() ? "index.html" : req.matches[1].str();
    const WebAsset* asset = FindWebAsset(name);
    if (asset == nullptr) {
      SendError(res, 404, "no such file: " + name);
      return;
    }
    res.set_content(asset->body.data(), asset->body.size(), std::string(asset->content_type));
  });

  // Any other request with a body: refused without reading it, which the
  // library would otherwise do whatever its size.
  const auto nowhere = [](const httplib::Request& req, httplib::Response& res,
                          const httplib::ContentReader&) {
    SendError(res, 404, "no such address: " + req.path.substr(0, 80));
    res.set_header("Connection", "close");
  };
  server_->Post(".*", nowhere);
  server_->Put(".*", nowhere);
  server_->Delete(".*", nowhere);
}

}  // namespace preview
