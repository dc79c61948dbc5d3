// The panel's session with the real module: it reads scenes as `orbulet
// render` does and renders what `orbulet render` renders (an image
// sequence's own frame included), keeps the scene file's link and
// permissions on Save, checks its output folder at start and the memory a
// loaded scene needs, and tells every tab of an edit.
#include "programs/orbulet/preview/preview_session.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "host/image_io/image_file.h"
#include "host/image_io/image_format.h"
#include "host/render/effect_instance.h"
#include "host/scene/scene.h"
#include "host/testing/scratch_dir.h"
#include "programs/orbulet/command_error.h"
#include "programs/orbulet/render_command.h"

namespace preview {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Reads the file byte for byte, in binary mode so that PNG data can be compared exactly. A file
// that cannot be opened yields an empty string, not an error.
std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Flattens an 8-bit image row by row into arrays, which compare with == as a whole. The width is
// not kept: a 32 by 24 image becomes 768 entries, as a 24 by 32 one would.
std::vector<std::array<int, 4>> Pixels(const host::OwnedWorld& world) {
  std::vector<std::array<int, 4>> pixels;
  for (A_long y = 0; y < world.height(); ++y) {
    for (A_long x = 0; x < world.width(); ++x) {
      const PF_Pixel8& pixel = world.Pixel8(x, y);
      pixels.push_back({pixel.alpha, pixel.red, pixel.green, pixel.blue});
    }
  }
  return pixels;
}

// The session keeps a reference to `feed`, so each test holds its session as a local. It is then
// destroyed, its range thread joined, before the fixture's feed and folder go.
class PreviewSessionTest : public ::testing::Test {
 protected:
  PreviewSessionTest() : dir(host::testing::ScratchDir()) {}
  ~PreviewSessionTest() override { fs::remove_all(dir); }

  fs::path WriteScene(const std::string& text, const std::string& name = "scene.json") const {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // path is returned.
    std::ofstream(dir / name) << text;
    return dir / name;
  }
  std::unique_ptr<PreviewSession> Open(const fs::path& scene, const fs::path& out_dir) {
    return std::make_unique<PreviewSession>(ORBULET_MODULE_PATH, scene, out_dir, feed);
  }
  // Waits for the range render's end event.
  json RangeEnd() {
    // Reading starts at sequence 0, so a range that ended before this call is still found if the
    // feed holds its event. For the same reason a second call in one test could return the first
    // range's end.
    std::uint64_t seen = 0;
    for (;;) {
      for (const FeedEvent& event : feed.After(seen, std::chrono::seconds(30))) {
        seen = event.sequence;
        // A prefix match on the event name: the per-frame "range" events lack the "_end" and are
        // passed over. The 6 below is the length of "data: ".
        if (event.text.rfind("event: range_end", 0) == 0) {
          return json::parse(event.text.substr(event.text.find("data: ") + 6));
        }
      }
    }
  }

  fs::path dir;
  EventFeed feed;
};

const std::string kSolid = R"({"width": 40, "height": 30, "input": {"color": "#336699"}, "params": {"Birth Rate": 3}})";

TEST_F(PreviewSessionTest, ScenesAreRefusedAsOrbuletRenderRefusesThem) {
  const host::EffectInstance effect(ORBULET_MODULE_PATH);
  for (const std::string& text : {
           // Each text breaks one rule: a key given twice, arrays nested 70 deep, a number beyond
           // what a double holds (about 1.8e308), and a misspelt key.
           std::string(R"({"width": 40, "height": 30, "params": {"Birth Rate": 2, "Birth Rate": 3}})"),
           std::string(R"({"width": 40, "height": 30, "description": )") + std::string(70, '[') +
               std::string(70, ']') + "}",
           std::string(R"({"width": 40, "height": 30, "fps": 1e400})"),
           std::string(R"({"width": 40, "height": 30, "widht": 3})"),
       }) {
    const fs::path scene = WriteScene(text);
    std::string command;
    try {
      host::LoadScene(scene, effect.definitions());
    } catch (const host::SceneError& error) {
      command = error.what();
    }
    // The two strings start out different, so a scene that both readers accept fails the test
    // instead of comparing equal.
    std::string panel = "(accepted)";
    try {
      Open(scene, dir / "out");
    } catch (const host::SceneError& error) {
      panel = error.what();
    }
    EXPECT_FALSE(command.empty()) << text;
    EXPECT_EQ(panel, command) << text;
  }
}

// Frames 0-34 red, 35-40 blue: a panel showing the wrong frame's layer
// shows red blobs at frame 38.
TEST_F(PreviewSessionTest, ASequenceFrameShowsAndRendersAsOrbuletRenderWritesIt) {
  for (int frame = 0; frame <= 40; ++frame) {
    host::OwnedWorld layer = host::OwnedWorld::Make(32, 24, host::Depth::k8);
    // Alpha comes first in PF_Pixel8, so {255, 220, 30, 30} is an opaque red.
    const PF_Pixel8 color = frame < 35 ? PF_Pixel8{255, 220, 30, 30} : PF_Pixel8{255, 30, 30, 220};
    for (A_long y = 0; y < 24; ++y) {
      for (A_long x = 0; x < 32; ++x) layer.Pixel8(x, y) = color;
    }
    char name[32];
    std::snprintf(name, sizeof name, "seq.%04d.png", frame);
    host::WriteFrameFile(dir / name, layer);
  }
  // No width or height is given: the layer takes its size from the images. The four '#' match the
  // %04d of the names written above.
  const fs::path scene = WriteScene(
      R"({"input": "seq.####.png", "fps": 24, "params": {"Birth Rate": 4, "Producer": [16, 12]}})");
  cli::RenderOptions options;
  options.scene = scene.string();
  options.frames = "38";
  options.out = (dir / "cli_####.png").string();
  options.quiet = true;
  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(cli::RunRender(ORBULET_MODULE_PATH, options, out, err), 0) << err.str();
  const fs::path command_file = dir / "cli_0038.png";

  std::unique_ptr<PreviewSession> session = Open(scene, dir / "range");
  // A picture of another frame first: the layer must follow the frame.
  ASSERT_TRUE(session->Render({.frame = 3}));
  const std::optional<Picture> picture = session->Render({.frame = 38});
  ASSERT_TRUE(picture);
  std::ofstream(dir / "picture.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(picture->png.data()), static_cast<std::streamsize>(picture->png.size()));
  // The panel encodes its picture with EncodePicturePng, not through the file sinks, so the
  // decoded pixels are compared. The range render below uses the command's frame loop and must
  // match to the byte.
  EXPECT_EQ(Pixels(host::ReadImageFile(dir / "picture.png")), Pixels(host::ReadImageFile(command_file)));

  session->StartRangeRender(38, 38);
  // StartRangeRender returns while its thread is still working; the file may be read only after
  // the end event.
  ASSERT_EQ(RangeEnd()["status"], "done");
  EXPECT_EQ(Contents(dir / "range" / "frame_0038.png"), Contents(command_file));
}

TEST_F(PreviewSessionTest, SaveWritesThroughALinkAndKeepsThePermissions) {
  struct Case {
    const char* what;
    bool through_link;
    unsigned mode;
  };
  // The modes are set by chmod because a umask could narrow them at creation: 022 would turn 0664
  // into 0644.
  for (const Case& c : {Case{"a private file", false, 0600}, Case{"a shared file", false, 0664},
                        Case{"a link to a private file", true, 0640}}) {
    const fs::path real = WriteScene(kSolid, "real.json");
    ::chmod(real.c_str(), c.mode);
    fs::path opened = real;
    if (c.through_link) {
      opened = dir / "link.json";
      fs::remove(opened);
      // A relative target is resolved from the link's own folder, so this names the real.json
      // beside it.
      fs::create_symlink("real.json", opened);
    }
    std::unique_ptr<PreviewSession> session = Open(opened, dir / "out");
    // The edit changes only the document in memory. The value differs from the 3 in kSolid, so the
    // file shows whether Save wrote the edited document.
    session->SetParam("Birth Rate", 7, 0.0);
    EXPECT_EQ(session->Save(), opened) << c.what;
    // Replacing the opened path itself would turn the link into a regular file; Save resolves it
    // first and replaces the target.
    EXPECT_EQ(fs::is_symlink(opened), c.through_link) << c.what;
    EXPECT_EQ(json::parse(Contents(real))["params"]["Birth Rate"], 7) << c.what;
    struct stat status {};
    ASSERT_EQ(::stat(real.c_str(), &status), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(status.st_mode & 07777, c.mode) << c.what;
  }
}

TEST_F(PreviewSessionTest, TheOutputFolderIsCheckedAtStartAndMayHoldHashAndPercent) {
  const fs::path scene = WriteScene(kSolid);
  std::ofstream(dir / "a_file") << "x";
  // The second path does not exist, so the check climbs to its nearest existing parent, which is
  // a_file, and refuses that.
  for (const fs::path& bad : {dir / "a_file", dir / "a_file" / "below"}) {
    EXPECT_THROW(Open(scene, bad), cli::CommandError) << bad;
  }
  const fs::path odd = dir / "take #3 at 100%";
  std::unique_ptr<PreviewSession> session = Open(scene, odd);
  // Both ends are included, so 0 to 1 writes two files. The folder does not exist yet; the range
  // render creates it.
  session->StartRangeRender(0, 1);
  ASSERT_EQ(RangeEnd()["status"], "done");
  EXPECT_TRUE(fs::exists(odd / "frame_0000.png"));
  EXPECT_TRUE(fs::exists(odd / "frame_0001.png"));
}

TEST_F(PreviewSessionTest, ALoadedSceneMustFitTheMemoryWithinReach) {
  std::unique_ptr<PreviewSession> session = Open(WriteScene(kSolid), dir / "out");
  // Set after opening, so the first scene was checked against the machine's real limits and only
  // the replacements meet this 1 GiB.
  session->SetMemoryLimits([] {
    return std::vector<host::MemoryLimit>{
        {host::MemoryLimit::Counts::kResident, std::uint64_t{1} << 30, "a test's limit"}};
  });
  struct Case {
    json document;
    bool fits;
  };
  // At 4 bytes a pixel the first layer alone takes about 3.4 GiB. In the second, a float frame at
  // 16 bytes a pixel takes about 0.95 GiB, and the 8-bit layer's 0.24 GiB carries it over. The
  // third layer needs 8 MB.
  for (const Case& c : {Case{{{"width", 30000}, {"height", 30000}, {"input", {{"color", "#336699"}}}}, false},
                        Case{{{"width", 8000}, {"height", 8000}, {"render", {{"depth", 32}}}}, false},
                        Case{{{"width", 2000}, {"height", 1000}}, true}}) {
    std::string refusal;
    try {
      session->ReplaceScene(c.document);
    } catch (const host::SceneError& error) {
      refusal = error.what();
    }
    EXPECT_EQ(refusal.empty(), c.fits) << c.document.dump() << ": " << refusal;
    if (!c.fits) {
      EXPECT_NE(refusal.find("more than the 1.0 GiB"), std::string::npos) << refusal;
    }
  }
  // A refused document throws before InstallScene, so the width is that of the one accepted case.
  EXPECT_EQ(session->Describe()["scene"]["width"], 2000);
}

TEST_F(PreviewSessionTest, EditsAndScenesAreAnnouncedToEveryTab) {
  std::unique_ptr<PreviewSession> session = Open(WriteScene(kSolid), dir / "out");
  const std::uint64_t before = feed.Latest();
  session->SetParam("Radius X", json::parse("[[0, 4], [1, 9]]"), 0.5, "tab1");
  session->ReplaceScene(json::parse(kSolid), "tab2");
  std::vector<std::pair<std::string, json>> events;
  // Both calls publish before they return, so their events are already in the feed here.
  for (const FeedEvent& event : feed.After(before, std::chrono::seconds(1))) {
    // 7 is the length of "event: ". In "event: edit" the line break is at 11, and 11 - 7 leaves
    // the four letters of the name.
    const std::string name = event.text.substr(7, event.text.find('\n') - 7);
    if (name == "edit" || name == "scene") {
      events.emplace_back(name, json::parse(event.text.substr(event.text.find("data: ") + 6)));
    }
  }
  // An assertion, not an expectation, because the lines below index both entries.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].first, "edit");
  EXPECT_EQ(events[0].second["tab"], "tab1");
  EXPECT_EQ(events[0].second["name"], "Radius X");
  EXPECT_EQ(events[0].second["entry"], json::parse("[[0, 4], [1, 9]]"));
  EXPECT_TRUE(events[0].second.contains("states"));
  EXPECT_EQ(events[1].first, "scene");
  EXPECT_EQ(events[1].second["tab"], "tab2");
}

}  // namespace
}  // namespace preview
