/*
 * Runs FindOutputCollisions against real files, because hard and symbolic links can be followed
 * only on disk. The fixture builds them in a scratch folder and makes that the working directory,
 * so the relative paths in the tests resolve there. The tests cover outputs against an input,
 * outputs against one another and a plan with no overlap, checking the pairs found and the
 * sentence Describe makes of them.
 */
#include "host/files/output_collisions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/testing/scratch_dir.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// A folder with an input picture, a link to its folder, a hard link and a
// symbolic link to the picture, and a file of its own.
class OutputCollisions : public ::testing::Test {
 protected:
  OutputCollisions() : dir_(testing::ScratchDir()) {
    fs::create_directories(dir_ / "in");
    std::ofstream(dir_ / "in/k_0001.png") << "input";
    std::ofstream(dir_ / "own.png") << "own";
    fs::create_directory_symlink(dir_ / "in", dir_ / "in_link");
    fs::create_hard_link(dir_ / "in/k_0001.png", dir_ / "hard.png");
    fs::create_symlink(dir_ / "in/k_0001.png", dir_ / "soft.png");
    fs::current_path(dir_);
  }
  // The working directory belongs to the whole process, so without this a later test would start
  // in this scratch folder.
  ~OutputCollisions() override { fs::current_path(start_); }

  // Read by its initialiser before the constructor body runs, so it holds the directory from
  // before the change to dir_.
  fs::path start_ = fs::current_path();
  fs::path dir_;
};

TEST_F(OutputCollisions, OutputsOnTheInputAreFoundHoweverTheyAreSpelt) {
  struct Case {
    std::string output;
    bool collides;
  };
  const std::vector<Case> cases = {
      {"in/k_0001.png", true},
      {"./in/../in/k_0001.png", true},
      {(fs::current_path() / "in/k_0001.png").string(), true},  // absolute
      {"in_link/k_0001.png", true},  // through a linked folder
      {"hard.png", true},            // another name of the same file
      {"soft.png", true},            // a link to it
      {"in/k_0002.png", false},
      {"own.png", false},
      {"missing/folder/k_0001.png", false},
      {"in/k_0001.png.tmp", false},
  };
  const std::vector<PlannedFile> inputs = {{"in/k_0001.png", "the input"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    const std::vector<OutputCollision> found =
        FindOutputCollisions(inputs, {{c.output, "frame 1"}});
    // Ends the test on a mismatch, so found[0] below is not read from an empty result.
    ASSERT_EQ(found.empty(), !c.collides);
    if (found.empty()) continue;
    EXPECT_TRUE(found[0].other_is_input);
    EXPECT_EQ(found[0].other.what, "the input");
    EXPECT_EQ(Describe(found[0]),
              "frame 1 (" + c.output + ") would replace the input (in/k_0001.png)");
  }
}

TEST_F(OutputCollisions, OutputsOnEachOtherAreFoundOnceEach) {
  const std::vector<PlannedFile> outputs = {
      {"o/k_0001.png", "frame 1"},
      {"o/k_0002.png", "frame 2"},
      {"o/./k_0001.png", "the field of frame 1"},
      {"o/k_0003.exr", "the field of frame 3"},
      {"o/k_0002.png", "the contact sheet"},
      {"o/k_0002.png", "frame 2"},  // one purpose named twice: the same file, written once
      {"o/sheet.png", "the video"},
  };
  // The third output meets the first and the fifth meets the second. The sixth has the second's
  // path too, but also its purpose, so the count stays at two.
  const std::vector<OutputCollision> found = FindOutputCollisions({}, outputs);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(Describe(found[0]), "the field of frame 1 (o/./k_0001.png) would replace frame 1 (o/k_0001.png)");
  EXPECT_EQ(Describe(found[1]), "the contact sheet (o/k_0002.png) would replace frame 2 (o/k_0002.png)");
  EXPECT_FALSE(found[0].other_is_input);
}

// The input and frame 1 share a file name in different folders, and frame 1 and its field differ
// in the extension alone; neither pair is a collision.
TEST_F(OutputCollisions, SeparateTargetsPass) {
  EXPECT_TRUE(FindOutputCollisions({{"in/k_0001.png", "the input"}, {"own.png", "the input"}},
                                   {{"out/k_0001.png", "frame 1"},
                                    {"out/k_0001.exr", "the field of frame 1"},
                                    {"sheet.png", "the contact sheet"},
                                    {"video.mp4", "the video"}})
                  .empty());
}

}  // namespace
}  // namespace host
