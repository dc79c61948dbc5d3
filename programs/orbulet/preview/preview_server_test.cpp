// The preview server in-process, on a real port with the real module: who
// is refused and why, what a render answers, edits as scene entries, saving
// and concurrent renders.
#include "programs/orbulet/preview/preview_server.h"

#include <httplib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "host/core/session/render_settings.h"
#include "programs/orbulet/preview/preview_test_server.h"

namespace preview {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Width and height of a PNG, from its header.
std::pair<int, int> PngSize(const std::string& png) {
  // Four bytes, most significant first: 0, 0, 0, 64 give 64. Without the casts, a byte of 0x80 or
  // more would be negative where char is signed and would overwrite the higher bytes in the OR.
  const auto word = [&](std::size_t at) {
    return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
           (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
  };
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // Eight signature bytes, then the first chunk's four-byte length and four-byte type, put the
  // width at offset 16 and the height at 20. The string must hold at least 24 bytes, so callers
  // check the status first.
  return {word(16), word(20)};
}

using PreviewServerTest = testing::PreviewServerFixture;
using testing::kToken;

TEST_F(PreviewServerTest, RefusesRequestsWithoutTokenOrLoopbackHost) {
  struct Case {
    std::string path;
    std::string host;  // empty: the right one
    int status;
  };
  const std::string right_host = "127.0.0.1:" + std::to_string(port);
  // A 403 means the gate stopped the request; the 404 shows that missing.js passed it and only the
  // file lookup failed. The token with an x appended is refused because the gate wants a slash
  // straight after the token.
  for (const Case& c : {Case{Api("controls"), "", 200}, Case{"/api/controls", "", 403},
                        Case{"/", "", 403}, Case{"/0123456789abcdef0123456789abcdee/api/controls", "", 403},
                        Case{std::string("/") + kToken + "x/api/controls", "", 403},
                        Case{Api("controls"), "rebound.example:" + std::to_string(port), 403},
                        Case{Api("controls"), "127.0.0.1:1", 403},
                        Case{std::string("/") + kToken + "/", "", 200},
                        Case{std::string("/") + kToken + "/main.js", "", 200},
                        Case{std::string("/") + kToken + "/missing.js", "", 404}}) {
    httplib::Headers headers = {{"Host", c.host.empty() ? right_host : c.host}};
    const httplib::Result result = Client().Get(c.path, headers);
    ASSERT_TRUE(result) << c.path;
    EXPECT_EQ(result->status, c.status) << c.path << " Host " << c.host;
  }
}

TEST_F(PreviewServerTest, ListensOnTheLoopbackAddressAlone) {
  // 127.0.0.2 is loopback too: a server bound to every address would answer.
  httplib::Client other("127.0.0.2", port);
  other.set_connection_timeout(2, 0);
  EXPECT_FALSE(other.Get(Api("controls")));
  EXPECT_EQ(server->Url(), "http://127.0.0.1:" + std::to_string(port) + "/" + kToken + "/");
}

TEST_F(PreviewServerTest, BadRequestsGet400WithTheReason) {
  struct Case {
    std::string path;
    std::string body;
    int status;
    // Looked for anywhere in the answer's error text, so the wording around it may change without
    // breaking the case.
    std::string reason;
  };
  // Cut to 32 bits, 4294967296 would become frame 0 and 4294967298 draft factor 2, both valid, so
  // a narrowing read would answer 200 here. As a signed 64-bit value, 18446744073709551615 would
  // become -1.
  for (const Case& c : {
           Case{"render", "{\"frame\": ", 400, "not valid JSON"},
           Case{"render", "[1, 2]", 400, "JSON object"},
           Case{"render", "{}", 400, "lacks \"frame\""},
           Case{"render", R"({"frame": 0.5})", 400, "whole number"},
           Case{"render", R"({"frame": 100000})", 400, "frames 0 to"},
           Case{"render", R"({"frame": 0, "path": "fast"})", 400, "smart or plain"},
           Case{"render", R"({"frame": 0, "draft": 0})", 400, "draft factor"},
           Case{"param", R"({"name": "Radius Z", "entry": 3})", 400, "Radius X"},
           Case{"param", R"({"name": "Animation", "entry": "Spiral"})", 400, "the entries are"},
           Case{"param", R"x({"name": "Longevity (sec)", "entry": [[0, 1], [1, 2]]})x", 400, "Longevity"},
           Case{"param", R"({"name": "Light", "entry": null})", 400, "group"},
           Case{"range", R"({"first": 3, "last": 1})", 400, "first <= last"},
           // Numbers beyond a field's range are refused with its limits, never cut to fit.
           Case{"render", R"({"frame": 4294967296})", 400, "the scene has frames 0 to 239"},
           Case{"render", R"({"frame": -1})", 400, "the scene has frames 0 to 239"},
           Case{"render", R"({"frame": 18446744073709551615})", 400, "beyond every limit"},
           Case{"render", R"({"frame": 0, "draft": 4294967298})", 400, "expected 1 to 16"},
           Case{"render", R"({"frame": 1e400})", 400, "not valid JSON at frame"},
           Case{"range", R"({"first": 0, "last": 4294967296})", 400, "last <= 239"},
           Case{"param", R"({"name": "Radius X", "entry": 3, "seconds": 1e400})", 400, "at seconds"},
           Case{"param", R"({"name": "Radius X", "entry": 3, "seconds": 1e300})", 400, "spans 0 to 10"},
           Case{"param", R"({"name": "Radius X", "entry": 3, "seconds": -1})", 400, "spans 0 to 10"},
           // The scene reader's strict JSON: no key twice, bounded nesting.
           Case{"param", R"({"name": "Radius X", "name": "Radius Y", "entry": 3})", 400, "given twice"},
           Case{"param", "{\"name\": \"Radius X\", \"entry\": " + std::string(100000, '[') +
                             std::string(100000, ']') + "}", 400, "nested more than"},
       }) {
    const httplib::Result result = Post(c.path, c.body);
    ASSERT_TRUE(result) << c.body;
    EXPECT_EQ(result->status, c.status) << c.body;
    EXPECT_NE(json::parse(result->body)["error"].get<std::string>().find(c.reason), std::string::npos)
        << c.body << " -> " << result->body;
  }
}

TEST_F(PreviewServerTest, QueryNumbersOutOfRangeGet400WithTheLimit) {
  // The first four must fail as text, 1x because of what follows its digit; the last two are
  // numbers outside the scene's ten seconds.
  for (const auto& [query, reason] : std::vector<std::pair<std::string, std::string>>{
           {"1e400", "must be a number"}, {"nan", "must be a number"}, {"1x", "must be a number"},
           {"inf", "must be a number"}, {"11", "spans 0 to 10"}, {"-0.5", "spans 0 to 10"}}) {
    const httplib::Result result = Client().Get(Api("values?seconds=" + query));
    ASSERT_TRUE(result) << query;
    EXPECT_EQ(result->status, 400) << query;
    EXPECT_NE(result->body.find(reason), std::string::npos) << query << " -> " << result->body;
  }
  // The span includes its end, so 10 itself is accepted.
  EXPECT_EQ(Client().Get(Api("values?seconds=10"))->status, 200);
}

TEST_F(PreviewServerTest, BodiesOverTheLimitAreRefused) {
  // The padding alone is 1 << 20 = 1048576 bytes, the whole limit of this route, so the JSON
  // around it takes the body over. The frame is valid, which leaves the size as the reason to
  // refuse.
  const std::string huge = "{\"frame\": 0, \"pad\": \"" + std::string(PreviewServer::kMaxBodyBytes, 'x') + "\"}";
  const httplib::Result result = Post("render", huge);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 413);
}

TEST_F(PreviewServerTest, RendersFramesAndDraftsAsPng) {
  // Draft sizes round up: a factor of 3 turns 64 x 48 into 22 x 16, since 64 / 3 = 21.3 and 48 / 3
  // is exactly 16.
  for (const auto& [body, size] : std::vector<std::pair<std::string, std::pair<int, int>>>{
           {R"({"frame": 12})", {64, 48}},
           {R"({"frame": 12, "draft": 2, "path": "plain"})", {32, 24}},
           {R"({"frame": 12, "draft": 3})", {22, 16}}}) {
    const httplib::Result result = Post("render", body);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->status, 200) << result->body;
    EXPECT_EQ(result->get_header_value("Content-Type"), "image/png");
    EXPECT_EQ(PngSize(result->body), size) << body;
  }
}

TEST_F(PreviewServerTest, EditsAreSceneEntriesAndSaveWritesTheDocument) {
  // The entry holds [seconds, value] keys. Second 1 lies halfway between 10 at second 0 and 30 at
  // second 2, so the value read there is 10 + (30 - 10) / 2 = 20.
  const httplib::Result keyed =
      Post("param", R"({"name": "Radius X", "entry": [[0, 10], [2, 30]], "seconds": 0})");
  ASSERT_TRUE(keyed);
  ASSERT_EQ(keyed->status, 200) << keyed->body;
  const httplib::Result values = Client().Get(Api("values?seconds=1"));
  ASSERT_TRUE(values);
  EXPECT_DOUBLE_EQ(json::parse(values->body)["Radius X"].get<double>(), 20.0);

  // "Using" is supervised: the answer carries the module's new control states.
  const httplib::Result using_lights = Post("param", R"({"name": "Using", "entry": "AE Lights"})");
  ASSERT_TRUE(using_lights);
  const json answer = json::parse(using_lights->body);
  const json controls = json::parse(Client().Get(Api("controls"))->body);
  // The answer keys its states by the control's index written as a string, while the test knows
  // only the name, so the index is looked up in the controls list first.
  int intensity = 0;
  for (const json& control : controls["controls"]) {
    if (control["name"] == "Light Intensity") intensity = control["index"];
  }
  EXPECT_EQ(answer["states"][std::to_string(intensity)]["disabled"], true);
  EXPECT_EQ(answer["flags"]["uses_composition_lights"], true);

  // A null entry takes the control out of the document, so the saved file must have no such key.
  ASSERT_EQ(Post("param", R"({"name": "Birth Rate", "entry": null})")->status, 200);
  ASSERT_EQ(Post("save", "{}")->status, 200);
  // Read from disk rather than through the API, so the edits must have reached the file.
  const json saved = json::parse(std::ifstream(scene_file));
  EXPECT_EQ(saved["params"]["Radius X"], json::parse("[[0, 10], [2, 30]]"));
  EXPECT_EQ(saved["params"]["Using"], "AE Lights");
  EXPECT_FALSE(saved["params"].contains("Birth Rate"));
  EXPECT_EQ(saved["width"], 64);
  // Written through a temporary file that is gone once the scene is in place.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(PreviewServerTest, ReplacingTheSceneKeepsTheOldOneOnARefusal) {
  // The misspelt key refuses the whole document. The reason must name it, and the width read
  // afterwards must still be the old scene's 64.
  const httplib::Result refused =
      Client().Put(Api("scene"), R"({"document": {"widht": 10}})", "application/json");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 400);
  EXPECT_NE(refused->body.find("widht"), std::string::npos);
  EXPECT_EQ(json::parse(Client().Get(Api("controls"))->body)["scene"]["width"], 64);

  // This document has no params, so the Birth Rate read at the end cannot come from a scene entry.
  const httplib::Result replaced = Client().Put(
      Api("scene"), R"({"document": {"width": 20, "height": 10, "fps": 10, "render": {"depth": 16}}})",
      "application/json");
  ASSERT_TRUE(replaced);
  ASSERT_EQ(replaced->status, 200) << replaced->body;
  const json scene = json::parse(replaced->body)["scene"];
  EXPECT_EQ(scene["width"], 20);
  EXPECT_EQ(scene["depth"], 16);
  EXPECT_EQ(scene["frames"], 100);  // ten seconds at 10 frames a second
  // Values the old scene set are gone with it.
  EXPECT_EQ(json::parse(Client().Get(Api("values"))->body)["Birth Rate"], 1.0);
}

TEST_F(PreviewServerTest, RendersAtOnceEachEndInAPictureOrASupersededAnswer) {
  std::vector<std::future<int>> answers;
  for (int frame = 0; frame < 6; ++frame) {
    // std::launch::async gives each request its own thread; deferred ones would run one by one
    // inside get() and never compete. The frame is captured by value because the loop moves on,
    // and a failed connection becomes -1, which the status check below rejects.
    answers.push_back(std::async(std::launch::async, [this, frame] {
      const httplib::Result result = Post("render", "{\"frame\": " + std::to_string(frame * 10) + "}");
      return result ? result->status : -1;
    }));
  }
  int pictures = 0;
  for (std::future<int>& answer : answers) {
    const int status = answer.get();
    EXPECT_TRUE(status == 200 || status == 409) << status;
    pictures += status == 200 ? 1 : 0;
  }
  EXPECT_GE(pictures, 1);  // the newest request is never superseded
}

TEST_F(PreviewServerTest, RangeRendersWriteFilesAndStreamEvents) {
  // Taken before the request, so an event published while the answer is still on its way is not
  // missed.
  const std::uint64_t before = feed.Latest();
  const httplib::Result started = Post("range", R"({"first": 0, "last": 2})");
  ASSERT_TRUE(started);
  ASSERT_EQ(started->status, 202) << started->body;
  std::uint64_t seen = before;
  json end;
  // Other events may come before the end event, over several batches, so the loop goes on until it
  // meets that one. Moving seen forward keeps After from returning the same events again.
  while (end.is_null()) {
    for (const FeedEvent& event : feed.After(seen, std::chrono::seconds(30))) {
      seen = event.sequence;
      // rfind at position 0 tests only the start of the text. The JSON begins six characters after
      // the start of the data label, its colon and space included.
      if (event.text.rfind("event: range_end", 0) == 0) {
        end = json::parse(event.text.substr(event.text.find("data: ") + 6));
      }
    }
  }
  EXPECT_EQ(end["status"], "done");
  // Both ends of the range are rendered, so 0 to 2 makes three files.
  for (const char* file : {"frame_0000.png", "frame_0001.png", "frame_0002.png"}) {
    EXPECT_TRUE(fs::exists(dir / "frames" / file)) << file;
  }
}

}  // namespace
}  // namespace preview
