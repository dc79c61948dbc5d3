#include "programs/orbulet/preview/preview_server.h"

#include <httplib.h>

#include <chrono>

#include "programs/orbulet/preview/access_guard.h"
#include "host/scene/scene_error.h"
#include "programs/orbulet/preview/web_assets.h"

namespace preview {
namespace {

using nlohmann::json;

constexpr const char* kLoopback = "127.0.0.1";
// How often an idle event stream sends a comment, which is also when it
// notices that the page went away.
constexpr std::chrono::seconds kEventKeepAlive{5};

void SendJson(httplib::Response& res, int status, const json& body) {
  res.status = status;
  res.set_content(body.dump(), "application/json");
}

void SendError(httplib::Response& res, int status, const std::string& reason) {
  SendJson(res, status, {{"error", reason}});
}

json ParseBody(const httplib::Request& req) {
  try {
    json body = json::parse(req.body);
    if (!body.is_object()) {
      throw RequestError("the request body must be a JSON object");
    }
    return body;
  } catch (const json::parse_error& error) {
    throw RequestError(std::string("the request body is not valid JSON: ") + error.what());
  }
}

const json& Field(const json& body, const char* name) {
  if (!body.contains(name)) {
    throw RequestError(std::string("the request lacks \"") + name + "\"");
  }
  return body.at(name);
}

int IntField(const json& body, const char* name) {
  const json& value = Field(body, name);
  if (!value.is_number_integer()) {
    throw RequestError(std::string("\"") + name + "\" must be a whole number");
  }
  return value.get<int>();
}

double NumberField(const json& body, const char* name, double fallback) {
  if (!body.contains(name)) return fallback;
  if (!body.at(name).is_number()) {
    throw RequestError(std::string("\"") + name + "\" must be a number");
  }
  return body.at(name).get<double>();
}

// Runs an API handler, turning the failures it may meet into answers: the
// request's fault is 400 with the reason, anything else 500.
template <typename Handler>
httplib::Server::Handler Api(Handler handler) {
  return [handler](const httplib::Request& req, httplib::Response& res) {
    try {
      handler(req, res);
    } catch (const RequestError& error) {
      SendError(res, 400, error.what());
    } catch (const host::SceneError& error) {
      SendError(res, 400, error.what());
    } catch (const std::exception& error) {
      SendError(res, 500, error.what());
    }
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

}  // namespace

PreviewServer::PreviewServer(PreviewSession& session, EventFeed& feed, std::string token)
    : session_(session), feed_(feed), token_(std::move(token)),
      server_(std::make_unique<httplib::Server>()) {
  server_->set_payload_max_length(kMaxBodyBytes);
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
  server_->stop();
}

void PreviewServer::Route() {
  const std::string prefix = "/" + token_;
  server_->set_pre_routing_handler([this, prefix](const httplib::Request& req,
                                                  httplib::Response& res) {
    SetCommonHeaders(res);
    if (!HostHeaderAllowed(req.get_header_value("Host"), port_)) {
      SendError(res, 403, "the Host header does not name this server");
      return httplib::Server::HandlerResponse::Handled;
    }
    const std::string_view path = req.path;
    if (path == prefix) {  // the folder without its slash: relative links need it
      res.set_redirect(prefix + "/");
      return httplib::Server::HandlerResponse::Handled;
    }
    const bool has_token = path.size() > prefix.size() && path[prefix.size()] == '/' &&
                           TokenMatches(path.substr(0, prefix.size()), prefix);
    if (!has_token) {
      SendError(res, 403, "the address lacks the access token printed at start");
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });

  server_->Get(prefix + "/api/controls", Api([this](const httplib::Request&, httplib::Response& res) {
    SendJson(res, 200, session_.Describe());
  }));

  server_->Put(prefix + "/api/scene", Api([this](const httplib::Request& req, httplib::Response& res) {
    const json body = ParseBody(req);
    SendJson(res, 200, session_.ReplaceScene(Field(body, "document")));
  }));

  server_->Post(prefix + "/api/param", Api([this](const httplib::Request& req, httplib::Response& res) {
    const json body = ParseBody(req);
    const json& name = Field(body, "name");
    if (!name.is_string()) throw RequestError("\"name\" must be a control's name");
    SendJson(res, 200,
             session_.SetParam(name.get<std::string>(), Field(body, "entry"),
                               NumberField(body, "seconds", 0.0)));
  }));

  server_->Get(prefix + "/api/values", Api([this](const httplib::Request& req, httplib::Response& res) {
    double seconds = 0.0;
    if (req.has_param("seconds")) {
      try {
        seconds = std::stod(req.get_param_value("seconds"));
      } catch (const std::exception&) {
        throw RequestError("seconds must be a number");
      }
    }
    SendJson(res, 200, session_.ValuesAt(seconds));
  }));

  server_->Post(prefix + "/api/render", Api([this](const httplib::Request& req, httplib::Response& res) {
    const json body = ParseBody(req);
    FrameRequest request;
    request.frame = IntField(body, "frame");
    if (body.contains("draft")) request.draft_factor = IntField(body, "draft");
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

  server_->Post(prefix + "/api/save", Api([this](const httplib::Request&, httplib::Response& res) {
    SendJson(res, 200, {{"file", session_.Save().string()}});
  }));

  server_->Post(prefix + "/api/range", Api([this](const httplib::Request& req, httplib::Response& res) {
    const json body = ParseBody(req);
    SendJson(res, 202, session_.StartRangeRender(IntField(body, "first"), IntField(body, "last")));
  }));

  server_->Delete(prefix + "/api/range", Api([this](const httplib::Request&, httplib::Response& res) {
    session_.CancelRangeRender();
    SendJson(res, 200, {{"cancelled", true}});
  }));

  server_->Get(prefix + "/api/events", [this](const httplib::Request&, httplib::Response& res) {
    res.set_header("X-Accel-Buffering", "no");
    res.set_chunked_content_provider(
        "text/event-stream", [this, seen = feed_.Latest()](std::size_t, httplib::DataSink& sink) mutable {
          const std::vector<FeedEvent> events = feed_.After(seen, kEventKeepAlive);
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
        });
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
}

}  // namespace preview
