// `orbulet check --frames`: every frame that would fail at render time is
// named before any renders, and only those.
#include "programs/orbulet/frame_check.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host/image_io/image_file.h"
#include "host/render/effect_instance.h"
#include "host/scene/scene.h"
#include "host/testing/scratch_dir.h"
#include "programs/orbulet/check_command.h"
#include "programs/orbulet/exit_status.h"

namespace cli {
namespace {

namespace fs = std::filesystem;

// Height is fixed at 12, so tests vary a picture's size through the width alone; 20 gives the "20
// x 12" that one expected message quotes.
void WritePicture(const fs::path& file, A_long width) {
  host::OwnedWorld layer = host::OwnedWorld::Make(width, 12, host::Depth::k8);
  host::WriteFrameFile(file, layer);
}

// Frame -> the start of its first problem ("" when it can render).
std::map<int, std::string> Problems(const fs::path& scene_file, const std::string& frames_text,
                                    const std::optional<std::string>& out) {
  // Created before the scene because LoadScene takes the host's definitions to read the file.
  host::EffectInstance host(ORBULET_MODULE_PATH);
  const host::Scene scene = host::LoadScene(scene_file, host.definitions());
  std::vector<int> frames;
  // Ends when a read reaches the end of the text, so the last digit must be its last character: "0
  // 1 2" gives three frames, while a trailing space would add a frame 0. The text must hold
  // nothing but numbers and the spaces between them.
  for (std::istringstream list(frames_text); !list.eof();) {
    int frame = 0;
    list >> frame;
    frames.push_back(frame);
  }
  std::optional<host::FramePattern> pattern;
  // Without an output name the pattern stays empty and goes to CheckFrames that way, which is how
  // a case leaves output checks out.
  if (out) pattern = host::FramePattern::Parse(*out);
  std::map<int, std::string> problems;
  for (const FrameCheck& check : CheckFrames(scene, scene_file, frames, pattern)) {
    // Keeps the first problem alone, so a case states one reason per frame. Being keyed by frame,
    // the map drops the order in which CheckFrames answered, and a frame listed twice would count
    // once.
    problems[check.frame] = check.problems.empty() ? "" : check.problems.front();
  }
  return problems;
}

// The folder is built so that each frame number has one known state: 0, 1, 2 and 4 are good, 3 has
// no picture and 5 has the wrong size. The cases then combine these with output names that can or
// cannot be written.
TEST(CheckFrames, NamesEachFrameWhoseInputOrOutputWouldFail) {
  const fs::path dir = host::testing::ScratchDir();
  // Leaves out 3, the gap in the sequence that the `missing` text below expects.
  for (const int frame : {0, 1, 2, 4, 5}) {
    WritePicture(dir / ("in." + std::to_string(frame) + ".png"), 16);
  }
  WritePicture(dir / "in.5.png", 20);  // another size than the first
  std::ofstream(dir / "sequence.json") << R"({"input": "in.#.png"})";
  // A scene file whose own name fits "shot_#.json", so that frame 1 of that pattern lands on the
  // scene being checked.
  fs::copy(dir / "sequence.json", dir / "shot_1.json");
  // A plain file standing where an output path needs a folder, so the folder "not_a_folder/sub"
  // cannot be made.
  std::ofstream(dir / "not_a_folder") << "x";
  const std::string missing = "the input sequence has no " + (dir / "in.3.png").string();
  const std::string resized = (dir / "in.5.png").string() + " is 20 x 12";

  // `expected` holds the start of each frame's first problem, or "" for a frame that can render.
  // `scene` comes last with a default, so a row names it only to check another scene file, as the
  // last row does.
  const struct {
    const char* frames;
    std::optional<std::string> out;
    std::map<int, std::string> expected;
    const char* scene = "sequence.json";
  } cases[] = {
      {"0 1 2", std::nullopt, {{0, ""}, {1, ""}, {2, ""}}},
      {"2 3 4 5", std::nullopt, {{2, ""}, {3, missing}, {4, ""}, {5, resized}}},
      {"1 3", (dir / "out" / "f_#.png").string(), {{1, ""}, {3, missing}}},
      // A relative folder to be made, under the current one.
      {"1", "not/made/yet/f_#.png", {{1, ""}}},
      {"1", (dir / "out" / "f_#.pfm").string(), {{1, (dir / "out" / "f_1.pfm").string() +
                                                       ": a render of render.depth 8 is written as"}}},
      {"1", (dir / "not_a_folder" / "sub" / "f_#.png").string(),
       {{1, "cannot make the folder " + (dir / "not_a_folder" / "sub").string()}}},
      // Outputs onto inputs: the sequence's own pictures, the scene file.
      {"0 1", (dir / "in.#.png").string(),
       {{0, (dir / "in.0.png").string() + " is the input picture of frame 0"},
        {1, (dir / "in.1.png").string() + " is the input picture of frame 1"}}},
      {"2", (dir / "." / "in.#.png").string(),
       {{2, (dir / "." / "in.2.png").string() + " is the input picture of frame 2"}}},
      {"1", (dir / "shot_#.json").string(),
       {{1, (dir / "shot_1.json").string() + " is the scene file"}}, "shot_1.json"},
  };
  for (const auto& c : cases) {
    const std::map<int, std::string> problems = Problems(dir / c.scene, c.frames, c.out);
    // Stops the test on a differing count: together with the lookups below, equal sizes mean that
    // no unexpected frame was reported either.
    ASSERT_EQ(problems.size(), c.expected.size()) << c.frames;
    for (const auto& [frame, start] : c.expected) {
      const std::string& problem = problems.at(frame);
      // Compares just the beginning, so a case need not repeat a message's full wording. An
      // expected "" matches any text here, since a prefix of length 0 is empty, which is why the
      // next check also asks whether both are empty.
      EXPECT_EQ(problem.substr(0, start.size()), start) << "frame " << frame << " of " << c.frames;
      EXPECT_EQ(problem.empty(), start.empty()) << "frame " << frame << ": " << problem;
    }
  }
}

// Outputs are compared with the inputs by the files the names reach, as the
// render compares them: a folder reached through a link, a still input
// picture and another name of an input file (a hard link) are refused too,
// each naming the frame's output as the pattern spells it.
TEST(CheckFrames, OutputsAreComparedWithInputsByTheFilesTheyReach) {
  const fs::path dir = host::testing::ScratchDir();
  for (const int frame : {0, 1}) WritePicture(dir / ("in." + std::to_string(frame) + ".png"), 16);
  // The 3 lets the pattern "still_#.png" spell this very file for frame 3, although the scene's
  // input holds no frame number.
  WritePicture(dir / "still_3.png", 16);
  std::ofstream(dir / "sequence.json") << R"({"input": "in.#.png"})";
  std::ofstream(dir / "still.json") << R"({"input": "still_3.png"})";
  // The link points back at the folder that holds it, so linked/in.0.png and in.0.png are one file
  // under two paths.
  fs::create_directory_symlink(dir, dir / "linked");
  fs::create_directories(dir / "links");
  // A hard link has no target to resolve: the folder and name both differ from in.1.png, so
  // comparing paths, even resolved ones, would not show that the two are the same file.
  fs::create_hard_link(dir / "in.1.png", dir / "links" / "hard_1.png");
  // The first three rows reach an input by another path and expect a refusal. The last writes the
  // same file name, still_3.png, into a folder of its own and must pass, so a match on the name
  // alone is not enough to refuse.
  const struct {
    const char* scene;
    const char* frames;
    fs::path out;
    std::map<int, std::string> expected;
  } cases[] = {
      {"sequence.json", "0 1", dir / "linked" / "in.#.png",
       {{0, (dir / "linked" / "in.0.png").string() + " is the input picture of frame 0"},
        {1, (dir / "linked" / "in.1.png").string() + " is the input picture of frame 1"}}},
      {"sequence.json", "1", dir / "links" / "hard_#.png",
       {{1, (dir / "links" / "hard_1.png").string() + " is the input picture of frame 1"}}},
      {"still.json", "3", dir / "linked" / "still_#.png",
       {{3, (dir / "linked" / "still_3.png").string() + " is the input picture; the render would "
                                                       "replace it"}}},
      {"still.json", "3", dir / "out" / "still_#.png", {{3, ""}}},
  };
  for (const auto& c : cases) {
    // Adds the output pattern to each failure, since the rows share scenes and frame numbers.
    SCOPED_TRACE(c.out.string());
    const std::map<int, std::string> problems = Problems(dir / c.scene, c.frames, c.out.string());
    ASSERT_EQ(problems.size(), c.expected.size());
    for (const auto& [frame, start] : c.expected) {
      const std::string& problem = problems.at(frame);
      EXPECT_EQ(problem.substr(0, start.size()), start) << "frame " << frame << ": " << problem;
      // Needed for the accepted row: its expected "" would pass the prefix check above with any
      // problem text.
      EXPECT_EQ(problem.empty(), start.empty()) << "frame " << frame << ": " << problem;
    }
  }
}

TEST(CheckFrames, AVideoInputFailsFromTheFrameWhereItEnds) {
  // The test makes its own video with ffmpeg, so it is skipped rather than failed where running
  // the program gives a non-zero status.
  if (std::system("ffmpeg -version >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "ffmpeg is not installed (scripts/setup installs it)";
  }
  const fs::path dir = host::testing::ScratchDir();
  // Numbered from 0 without gaps, as the "in.%d.png" input of the encoder needs; four pictures
  // make a video whose last frame is 3.
  for (int frame = 0; frame < 4; ++frame) WritePicture(dir / ("in." + std::to_string(frame) + ".png"), 16);
  const std::string encode = "ffmpeg -v error -y -framerate 30 -i " + (dir / "in.%d.png").string() +
                             " -c:v ffv1 " + (dir / "in.mkv").string();
  ASSERT_EQ(std::system(encode.c_str()), 0);
  // The same 30 frames per second as the encoding, so that scene frame N is picture N and the end
  // falls between 3 and 4.
  std::ofstream(dir / "video.json") << R"({"input": "in.mkv", "fps": 30})";
  // Out of order on purpose: the answer for a frame must not depend on those asked before it, here
  // 9, past the end, ahead of 0.
  const std::map<int, std::string> problems = Problems(dir / "video.json", "9 0 3 4 1", std::nullopt);
  EXPECT_EQ(problems.at(0), "");
  EXPECT_EQ(problems.at(1), "");
  EXPECT_EQ(problems.at(3), "");
  // Frame 4 is the first one past the end, the boundary next to the good frame 3.
  EXPECT_NE(problems.at(4), "");
  // The message for frame 9 names 4, the first frame the video lacks, and not the frame that was
  // asked for.
  EXPECT_NE(problems.at(9).find("ends before frame 4"), std::string::npos) << problems.at(9);
}

// The command's exit status and listing: a frame per line, the refused ones
// with their reason.
TEST(CheckFrames, TheCommandListsEveryFrameAndFailsForAnyRefused) {
  const fs::path dir = host::testing::ScratchDir();
  // "000" and one digit make the four digits that "####" stands for. Frame 8 is left out, so the
  // range 7-9 has one bad frame between two good ones.
  for (const int frame : {7, 9}) WritePicture(dir / ("in.000" + std::to_string(frame) + ".png"), 16);
  std::ofstream(dir / "sequence.json") << R"({"input": "in.####.png"})";
  CheckOptions options;
  options.scene = (dir / "sequence.json").string();
  options.frames = "7-9";
  options.out = (dir / "out" / "f_####.png").string();
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(RunCheck(ORBULET_MODULE_PATH, options, out, err), kExitCannotRender);
  // The whole listing is compared: a good frame shows the output file it would get, a refused one
  // its reason, and frame 9 is still listed after 8 failed. The summary with the count goes to the
  // error stream instead.
  EXPECT_EQ(out.str(), "frame 7: " + (dir / "out" / "f_0007.png").string() +
                           "\nframe 8: cannot render: the input sequence has no " +
                           (dir / "in.0008.png").string() + "\nframe 9: " +
                           (dir / "out" / "f_0009.png").string() + "\n");
  EXPECT_NE(err.str().find("1 of 3 frames cannot render (8)"), std::string::npos) << err.str();

  // Names just the two frames that have pictures, so the same options now succeed with status 0.
  options.frames = "9,7";
  std::ostringstream good;
  EXPECT_EQ(RunCheck(ORBULET_MODULE_PATH, options, good, err), 0);
  EXPECT_NE(good.str().find("ok; all 2 frames can render"), std::string::npos) << good.str();
  EXPECT_FALSE(fs::exists(dir / "out"));  // checking makes nothing
}

}  // namespace
}  // namespace cli
