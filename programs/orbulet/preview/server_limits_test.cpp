// The preview server against clients that misbehave, over raw sockets on
// loopback: bodies too deep or too large however they are sent, requests
// from other pages, idle and slow connections, more connections and event
// streams than it holds. Time limits are shortened so that each case takes
// a fraction of a second.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "programs/orbulet/preview/preview_test_server.h"

namespace preview {
namespace {

using nlohmann::json;
using std::chrono::milliseconds;

constexpr ConnectionLimits kShortLimits{.max_connections = 6,
                                        .idle_timeout = milliseconds(400),
                                        .request_timeout = milliseconds(1500),
                                        .write_timeout = milliseconds(2000),
                                        .requests_per_connection = 100};

// A client socket that sends what a test says, as slowly as it likes.
class RawClient {
 public:
  // `longest_wait`: how long Receive waits for the server's next bytes; no
  // case with short limits waits this long for an answer.
  explicit RawClient(int port, std::chrono::seconds longest_wait = std::chrono::seconds(5))
      : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    const timeval wait{static_cast<time_t>(longest_wait.count()), 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  }
  ~RawClient() { ::close(fd_); }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  bool connected() const { return connected_; }
  bool Send(const std::string& bytes) {
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  // Everything until the server closes (or the status line and headers of
  // a response that stays open, once `until` shows up).
  std::string Receive(const std::string& until = {}) {
    std::string text;
    char buffer[4096];
    for (;;) {
      const ssize_t received = ::recv(fd_, buffer, sizeof buffer, 0);
      if (received <= 0) return text;
      text.append(buffer, static_cast<std::size_t>(received));
      if (!until.empty() && text.find(until) != std::string::npos) return text;
    }
  }
  // Whether the server closed the connection: recv sees the end at once.
  bool ClosedByServer() {
    char byte;
    return ::recv(fd_, &byte, 1, 0) == 0;
  }

 private:
  int fd_;
  bool connected_ = false;
};

int StatusOf(const std::string& response) {
  return response.size() > 12 && response.rfind("HTTP/1.1 ", 0) == 0 ? std::stoi(response.substr(9, 3)) : -1;
}

class ServerLimitsTest : public testing::PreviewServerFixture {
 protected:
  ServerLimitsTest() : PreviewServerFixture(kShortLimits) {}

  std::string Head(const std::string& method, const std::string& path, const std::string& extra) const {
    return method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n" + extra;
  }
  // A request as a browser or another client would send it, and its status.
  int Ask(const std::string& request) const {
    RawClient client(port);
    if (!client.Send(request)) return -1;
    return StatusOf(client.Receive("\r\n\r\n"));
  }
  double BirthRate() const {
    return json::parse(Client().Get(Api("values"))->body)["Birth Rate"].get<double>();
  }
};

std::string Chunked(std::size_t total, std::size_t chunk) {
  std::string body;
  char size[32];
  std::snprintf(size, sizeof size, "%zx\r\n", chunk);
  for (std::size_t sent = 0; sent < total; sent += chunk) body += size + std::string(chunk, ' ') + "\r\n";
  return body + "0\r\n\r\n";
}

TEST_F(ServerLimitsTest, BodiesAreLimitedHoweverTheyAreSent) {
  const std::string json_type = "Content-Type: application/json\r\n";
  struct Case {
    const char* what;
    std::string request;
    int status;
  };
  const std::string deep = "{\"name\": \"Radius X\", \"entry\": " + std::string(100000, '[') +
                           std::string(100000, ']') + "}";
  for (const Case& c : {
           Case{"200 kB nesting 100,000 arrays",
                Head("POST", Api("param"), json_type + "Content-Length: " + std::to_string(deep.size()) +
                                               "\r\n\r\n") + deep,
                400},
           Case{"a chunked body over the limit",
                Head("POST", Api("param"), json_type + "Transfer-Encoding: chunked\r\n\r\n") +
                    Chunked(3 << 20, 1 << 16),
                413},
           Case{"a chunked body to no route",
                Head("POST", Api("nowhere"), json_type + "Transfer-Encoding: chunked\r\n\r\n") +
                    Chunked(1 << 20, 1 << 16),
                404},
           Case{"a declared length beyond every limit",
                Head("PUT", Api("scene"), json_type + "Content-Length: 1073741824\r\n\r\n") + "{}", 413},
       }) {
    RawClient client(port);
    ASSERT_TRUE(client.connected());
    client.Send(c.request);
    EXPECT_EQ(StatusOf(client.Receive("\r\n\r\n")), c.status) << c.what;
  }
  EXPECT_EQ(BirthRate(), 2.0);  // and the server still serves
}

TEST_F(ServerLimitsTest, RequestsFromAnotherPageAreRefused) {
  const std::string own = "http://127.0.0.1:" + std::to_string(port);
  const std::string other = "http://127.0.0.1:" + std::to_string(port + 1);
  const std::string edit = R"({"name": "Birth Rate", "entry": 5})";
  const auto post = [&](const std::string& path, const std::string& headers, const std::string& body) {
    return Head("POST", Api(path), headers + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n") +
           body;
  };
  struct Case {
    const char* what;
    std::string request;
    int status;
  };
  for (const Case& c : {
           Case{"a text/plain form post from another origin",
                post("param", "Origin: " + other + "\r\nContent-Type: text/plain\r\n", edit), 403},
           Case{"a text/plain post without an Origin", post("param", "Content-Type: text/plain\r\n", edit), 415},
           Case{"a form post", post("param", "Content-Type: application/x-www-form-urlencoded\r\n", edit), 415},
           Case{"a no-cors save from another origin",
                post("save", "Origin: " + other + "\r\nSec-Fetch-Site: same-site\r\nContent-Type: text/plain\r\n", "{}"),
                403},
           Case{"JSON from another site's page",
                post("param", "Sec-Fetch-Site: cross-site\r\nContent-Type: application/json\r\n", edit), 403},
           Case{"JSON from a null origin", post("param", "Origin: null\r\nContent-Type: application/json\r\n", edit),
                403},
           Case{"an API read from another site's page",
                Head("GET", Api("controls"), "Sec-Fetch-Site: cross-site\r\n\r\n"), 403},
           Case{"an API address typed in", Head("GET", Api("controls"), "Sec-Fetch-Site: none\r\n\r\n"), 403},
           Case{"another method", Head("PATCH", Api("param"), "Content-Length: 0\r\n\r\n"), 405},
           Case{"the page opened from a typed address",
                Head("GET", std::string("/") + testing::kToken + "/", "Sec-Fetch-Site: none\r\n\r\n"), 200},
           Case{"the page's own JSON post",
                post("param", "Origin: " + own + "\r\nSec-Fetch-Site: same-origin\r\nContent-Type: application/json\r\n",
                     R"({"name": "Birth Rate", "entry": 3})"),
                200},
           Case{"a command-line client's JSON post",
                post("param", "Content-Type: application/json; charset=utf-8\r\n", R"({"name": "Birth Rate", "entry": 4})"),
                200},
       }) {
    EXPECT_EQ(Ask(c.request), c.status) << c.what;
  }
  EXPECT_EQ(BirthRate(), 4.0);  // the refused edits never reached the scene
}

TEST_F(ServerLimitsTest, IdleAndSlowClientsNeitherHoldTheServerNorStay) {
  // Twice as many idle sockets as the server holds, and slow senders: a
  // request still gets its answer, the newcomers taking the places of the
  // clients that waited longest.
  std::vector<std::unique_ptr<RawClient>> idle;
  for (int i = 0; i < 12; ++i) idle.push_back(std::make_unique<RawClient>(port));
  std::vector<std::unique_ptr<RawClient>> slow;
  for (int i = 0; i < 4; ++i) {
    slow.push_back(std::make_unique<RawClient>(port));
    slow.back()->Send("GET " + Api("controls") + " HTTP/1.1\r\n");
  }
  EXPECT_EQ(Ask(Head("GET", Api("values"), "\r\n")), 200);
  // A slow sender that keeps sending is still cut once its request is
  // overdue; an idle one once the idle time is over.
  RawClient trickle(port);
  const auto start = std::chrono::steady_clock::now();
  trickle.Send("GET " + Api("controls") + " HTTP/1.1\r\n");
  while (trickle.Send("X-Slow: 1\r\n") && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
    std::this_thread::sleep_for(milliseconds(100));
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "never cut";
  RawClient quiet(port);
  EXPECT_TRUE(quiet.ClosedByServer());
}

TEST_F(ServerLimitsTest, ConnectionsAndEventStreamsAreBounded) {
  // Every place busy with an event stream: a newcomer is told so at once.
  std::vector<std::unique_ptr<RawClient>> streams;
  for (std::size_t i = 0; i < kShortLimits.max_connections; ++i) {
    streams.push_back(std::make_unique<RawClient>(port));
    streams.back()->Send(Head("GET", Api("events"), "\r\n"));
    ASSERT_EQ(StatusOf(streams.back()->Receive("\r\n\r\n")), 200) << i;
  }
  RawClient refused(port);
  refused.Send(Head("GET", Api("values"), "\r\n"));
  EXPECT_EQ(StatusOf(refused.Receive()), 503);
  streams.clear();
  // Places come back as streams end (each stream notices its closed peer
  // within a poll; a sanitizer build on a loaded machine takes seconds).
  // The answer is the one the loop ended on: a request right after it could
  // meet the place of the loop's own last connection not yet given back.
  int status = 0;
  for (int tries = 0; tries < 1000; ++tries) {
    status = Ask(Head("GET", Api("values"), "\r\n"));
    if (status == 200) break;
    std::this_thread::sleep_for(milliseconds(20));
  }
  EXPECT_EQ(status, 200);
}

// A scene body over its 64 MiB takes a while to send on a loaded machine or
// under a sanitizer: a deadline long enough that only the size decides.
class LongDeadlineTest : public testing::PreviewServerFixture {
 protected:
  LongDeadlineTest()
      : PreviewServerFixture({.request_timeout = std::chrono::seconds(120),
                              .write_timeout = std::chrono::seconds(120)}) {}
};

TEST_F(LongDeadlineTest, AChunkedSceneOverTheSceneLimitIsRefused) {
  // Made before connecting: under a sanitizer on a loaded machine the 66 MiB
  // take longer than the server waits for a new connection's first bytes.
  const std::string request =
      "PUT " + Api("scene") + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
      "\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n" +
      Chunked(66 << 20, 1 << 20);
  // The server may still be reading the last megabytes long after they were
  // sent: the client waits for the answer as long as the server's deadline.
  RawClient client(port, std::chrono::seconds(120));
  client.Send(request);
  EXPECT_EQ(StatusOf(client.Receive("\r\n\r\n")), 413);
}

class EventStreamLimitTest : public testing::PreviewServerFixture {};

TEST_F(EventStreamLimitTest, StreamsBeyondTheirLimitAreRefused) {
  std::vector<std::unique_ptr<RawClient>> streams;
  const std::string request = "GET " + Api("events") + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
  for (int i = 0; i < PreviewServer::kMaxEventStreams; ++i) {
    streams.push_back(std::make_unique<RawClient>(port));
    streams.back()->Send(request);
    ASSERT_EQ(StatusOf(streams.back()->Receive("\r\n\r\n")), 200) << i;
  }
  RawClient one_more(port);
  one_more.Send(request);
  EXPECT_EQ(StatusOf(one_more.Receive("\r\n\r\n")), 503);
}

}  // namespace
}  // namespace preview
