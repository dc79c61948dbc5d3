// The preview server in-process for tests: a small scene in a scratch
// folder, the real module, the server on a real loopback port.
#pragma once

#include <httplib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "host/testing/scratch_dir.h"
#include "programs/orbulet/preview/preview_server.h"

namespace preview::testing {

inline constexpr const char* kToken = "0123456789abcdef0123456789abcdef";

class PreviewServerFixture : public ::testing::Test {
 protected:
  // When the constructor returns, the server is already answering: the scene is on disk, the port
  // is bound and Run is under way on its own thread. Tests change `limits` to shorten deadlines or
  // lower the connection count.
  explicit PreviewServerFixture(const ConnectionLimits& limits = {}) {
    dir = host::testing::ScratchDir();
    scene_file = dir / "scene.json";
    std::ofstream(scene_file) << nlohmann::json{{"input", {{"color", "#336699"}}},
                                                {"width", 64},
                                                {"height", 48},
                                                {"fps", 24},
                                                {"params", {{"Birth Rate", 2}, {"Producer", {32, 24}}}}}
                                     .dump();
    session = std::make_unique<PreviewSession>(ORBULET_MODULE_PATH, scene_file, dir / "frames", feed);
    server = std::make_unique<PreviewServer>(*session, feed, kToken, limits);
    // Bind comes before the thread starts, so `port` is set before Client can read it.
    port = server->Bind();
    serving = std::thread([this] { server->Run(); });
    while (!server->serving()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~PreviewServerFixture() override {
    // Undone in reverse: Run has to return before the join can finish, the server goes before the
    // session it was built on, and the folder goes once nothing uses it.
    server->Stop();
    serving.join();
    server.reset();
    session.reset();
    std::filesystem::remove_all(dir);
  }

  // A new client for each call, so requests share no connection; an answer may take up to 60
  // seconds between reads.
  httplib::Client Client() const {
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(60, 0);
    return client;
  }
  // Api("values") gives "/" + kToken + "/api/values".
  static std::string Api(const std::string& path) { return std::string("/") + kToken + "/api/" + path; }
  httplib::Result Post(const std::string& path, const std::string& body) const {
    return Client().Post(Api(path), body, "application/json");
  }

  std::filesystem::path dir;
  std::filesystem::path scene_file;
  EventFeed feed;
  std::unique_ptr<PreviewSession> session;
  std::unique_ptr<PreviewServer> server;
  int port = 0;
  std::thread serving;
};

}  // namespace preview::testing
