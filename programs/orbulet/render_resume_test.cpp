// What array schedulers and farm managers drive `orbulet render` with: a
// chunk of the frame list per task, reruns that render only what is missing,
// and progress as JSON lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "programs/orbulet/render_command.h"
#include "programs/orbulet/testing/render_run.h"
#include "host/testing/scratch_dir.h"

namespace cli {
namespace {

namespace fs = std::filesystem;

// The layer is a plain colour, so the scene needs no picture file beside it.
constexpr const char* kScene = R"({"width": 48, "height": 36, "input": {"color": "#3080C0"},
  "params": {"Producer": [24, 18], "Velocity": 0.5, "Gravity": 0, "Birth Rate": 2,
             "Blob Birth Size": 0.6, "Blob Death Size": 0.6}})";

using testing::Contents;
using testing::Render;
using testing::RunResult;

// Each test starts with a scratch folder holding scene.json and writes its frames to named folders
// below it, so that two runs of one scene can be compared file by file.
class RenderResume : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = host::testing::ScratchDir();
    std::ofstream(dir_ / "scene.json") << kScene;
  }

  // Two jobs let frames finish in either order, so a test must not expect the lines of rendered
  // frames in list order.
  RenderOptions Options(const std::string& frames, const std::string& folder) const {
    RenderOptions options;
    options.scene = (dir_ / "scene.json").string();
    options.frames = frames;
    options.out = (dir_ / folder / "f_#.png").string();
    options.threads = 1;
    options.jobs = 2;
    return options;
  }

  // Must spell names as the pattern in Options does: a single '#' gives the number without
  // padding, so frame 7 of "out" is out/f_7.png.
  fs::path File(const std::string& folder, int frame) const {
    return dir_ / folder / ("f_" + std::to_string(frame) + ".png");
  }

  fs::path dir_;
};

// The list holds 11 frames, which at up to 4 a chunk need three chunks of 4 + 4 + 3. Frame 40
// stands apart from the range, so the chunks have to divide the list and not a span of numbers.
TEST_F(RenderResume, ChunksTogetherWriteTheWholeListsFiles) {
  ASSERT_EQ(Render(Options("10-19,40", "whole")).status, 0);
  for (int chunk = 0; chunk < 3; ++chunk) {
    RenderOptions options = Options("10-19,40", "chunks");
    options.chunk_size = 4;
    options.chunk = chunk;
    const RunResult run = Render(options);
    ASSERT_EQ(run.status, 0) << run.err;
  }
  for (const int frame : {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 40}) {
    const std::string whole = Contents(File("whole", frame));
    // Without this, two empty results would compare equal below and the test would pass with
    // nothing written.
    ASSERT_FALSE(whole.empty()) << frame;
    EXPECT_EQ(Contents(File("chunks", frame)), whole) << frame;
  }
}

TEST_F(RenderResume, RefusesChunksAndSkipsThatCannotWork) {
  // Each case changes one valid set of options, so a refusal comes from the change and not from
  // the rest.
  const auto with = [&](auto change) {
    RenderOptions options = Options("0-9", "out");
    change(options);
    return options;
  };
  const struct {
    RenderOptions options;
    const char* message;
  } cases[] = {
      {with([](RenderOptions& o) {
         // Ten frames in fours make 4 + 4 + 2, so 2 is the last valid number and 3 the first one
         // refused.
         o.chunk_size = 4;
         o.chunk = 3;
       }),
       "--chunk 3: the 10 frames make 3 chunks of up to 4, numbered 0 to 2"},
      {with([](RenderOptions& o) { o.chunk = 0; }), "--chunk: needs --chunk-size"},
      {with([](RenderOptions& o) { o.chunk_size = 2; }), "--chunk-size: needs --chunk"},
      {with([&](RenderOptions& o) {
         o.skip_existing = true;
         o.contact_sheet = (dir_ / "sheet.png").string();
       }),
       "--skip-existing: --contact-sheet needs every frame rendered"},
  };
  for (const auto& c : cases) {
    try {
      Render(c.options);
      ADD_FAILURE() << "accepted; expected " << c.message;
    } catch (const std::exception& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
    // A refusal has to come before the output folder is made. The cases share the folder, so one
    // that leaves it behind fails the later ones here too.
    EXPECT_FALSE(fs::exists(dir_ / "out")) << c.message;
  }
}

// A rerun renders the frames whose files are missing or do not decode whole
// (cut short, or not an image at all) and leaves the others as they are.
TEST_F(RenderResume, SkipExistingRendersOnlyMissingAndBrokenFrames) {
  ASSERT_EQ(Render(Options("0-5", "first")).status, 0);
  // The copy is then damaged in three ways: frame 1 is removed, frame 3 cut in half and frame 4
  // replaced by text. Frames 0, 2 and 5 stay whole, and "first" keeps the files to compare with.
  fs::copy(dir_ / "first", dir_ / "again");
  fs::remove(File("again", 1));
  const std::string whole = Contents(File("again", 3));
  // Opening the stream empties the file, which is why its contents are read first. The half that
  // is left still starts with the PNG signature, so a look at the first bytes alone would take it
  // for a whole picture.
  std::ofstream(File("again", 3), std::ios::binary) << whole.substr(0, whole.size() / 2);
  std::ofstream(File("again", 4)) << "not a picture";
  const fs::file_time_type kept = fs::last_write_time(File("again", 0));

  RenderOptions options = Options("0-5", "again");
  options.skip_existing = true;
  const RunResult run = Render(options);
  ASSERT_EQ(run.status, 0) << run.err;
  for (const int frame : {0, 2, 5}) {
    EXPECT_NE(run.out.find("frame " + std::to_string(frame) + ": " + File("again", frame).string() +
                           " is in place, skipped"),
              std::string::npos)
        << run.out;
  }
  for (const int frame : {1, 3, 4}) {
    // The text after the file name tells the two kinds of line apart: " (" for a rendered frame, "
    // is in place" for a skipped one.
    EXPECT_NE(run.out.find("frame " + std::to_string(frame) + ": " + File("again", frame).string() +
                           " ("),
              std::string::npos)
        << run.out;
  }
  // Comparing contents cannot show that frame 0 was left alone, since rendering it again gives the
  // same bytes; the unchanged write time can.
  EXPECT_EQ(fs::last_write_time(File("again", 0)), kept);
  for (int frame = 0; frame <= 5; ++frame) {
    EXPECT_EQ(Contents(File("again", frame)), Contents(File("first", frame))) << frame;
  }
}

// An empty line throws as well, so stray output between the events fails the calling test.
std::vector<nlohmann::json> JsonLines(const std::string& text) {
  std::vector<nlohmann::json> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    lines.push_back(nlohmann::json::parse(line));  // throws on a line that is not JSON
  }
  return lines;
}

// The first run leaves only frame 7 in place. The second asks for 5 to 8, so one of four frames is
// skipped and the output has six lines: start, one skipped, three frames and end.
TEST_F(RenderResume, JsonProgressGivesTheTotalEachFileAndASummary) {
  ASSERT_EQ(Render(Options("7", "out")).status, 0);
  RenderOptions options = Options("5-8", "out");
  options.skip_existing = true;
  options.progress = "json";
  const RunResult run = Render(options);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<nlohmann::json> lines = JsonLines(run.out);
  ASSERT_EQ(lines.size(), 6u) << run.out;
  EXPECT_EQ(lines[0], nlohmann::json::parse(
                          R"({"event":"start","frames":4,"to_render":3,"skipped":1,"jobs":2})"));
  EXPECT_EQ(lines[1], nlohmann::json({{"event", "skipped"},
                                      {"frame", 7},
                                      {"file", File("out", 7).string()}}));
  // The frame numbers go into a set because two workers may finish them in either order, while
  // "done" must still count up line by line: i = 2 gives 1 and i = 4 gives 3.
  std::set<int> frames;
  for (int i = 2; i < 5; ++i) {
    const nlohmann::json& line = lines[static_cast<std::size_t>(i)];
    EXPECT_EQ(line["event"], "frame");
    const int frame = line["frame"];
    frames.insert(frame);
    EXPECT_EQ(line["file"], File("out", frame).string());
    EXPECT_EQ(line["done"], i - 1);
    EXPECT_EQ(line["total"], 3);
    EXPECT_GE(line["render_ms"].get<double>(), 0.0);
    EXPECT_GE(line["write_ms"].get<double>(), 0.0);
  }
  EXPECT_EQ(lines[4]["percent"], 100.0);
  EXPECT_EQ(frames, (std::set<int>{5, 6, 8}));
  const nlohmann::json& end = lines[5];
  EXPECT_EQ(end["event"], "end");
  EXPECT_EQ(end["status"], 0);
  EXPECT_EQ(end["written"], 3);
  EXPECT_EQ(end["skipped"], 1);
  EXPECT_FALSE(end.contains("error"));
}

TEST_F(RenderResume, JsonProgressEndsWithTheFailure) {
  // A regular file stands where the output folder should be, so writing below it fails whatever
  // the user's permissions are.
  std::ofstream(dir_ / "not_a_folder") << "x";
  RenderOptions options = Options("0-1", "out");
  options.out = (dir_ / "not_a_folder" / "f_#.png").string();
  options.progress = "json";
  const RunResult run = Render(options);
  ASSERT_NE(run.status, 0);
  const std::vector<nlohmann::json> lines = JsonLines(run.out);
  ASSERT_FALSE(lines.empty());
  // The end event has to come last even when the render fails, with the same status as the
  // command, so a reader of the lines alone learns the outcome.
  EXPECT_EQ(lines.back()["event"], "end");
  EXPECT_EQ(lines.back()["status"], run.status);
  EXPECT_EQ(lines.back()["written"], 0);
  EXPECT_NE(lines.back()["error"].get<std::string>().find("Not a directory"), std::string::npos)
      << run.out;
}

}  // namespace
}  // namespace cli
