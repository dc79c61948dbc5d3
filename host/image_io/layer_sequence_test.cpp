// Which picture of an input sequence or clip each scene frame takes.
#include "host/image_io/layer_sequence.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "host/image_io/image_file.h"
#include "host/testing/scratch_dir.h"

namespace host {
namespace {

namespace fs = std::filesystem;
using Outside = InputTiming::Outside;

// A picture whose red channel is its number (times 4), so a layer says
// which picture it came from.
void WritePicture(const fs::path& file, int number) {
  OwnedWorld picture = OwnedWorld::Make(8, 8, Depth::k8);
  for (A_long y = 0; y < 8; ++y) {
    for (A_long x = 0; x < 8; ++x) {
      picture.Pixel8(x, y) = {255, static_cast<A_u_char>(4 * number), 100, 50};
    }
  }
  WriteFrameFile(file, picture);
}

// The picture number a layer shows, or -1 for a transparent layer.
int PictureOf(const OwnedWorld& layer) {
  const PF_Pixel8 pixel = layer.Pixel8(3, 3);
  return pixel.alpha == 0 ? -1 : pixel.red / 4;
}

// Each case: a scene frame, and the picture it shows (-1 transparent), or
// nullopt when the frame is refused.
struct Case {
  int frame;
  std::optional<int> picture;
};

void ExpectPictures(const LayerSequence& input, const FrameRate& rate,
                    std::initializer_list<Case> cases, const std::string& what) {
  for (const Case& c : cases) {
    SCOPED_TRACE(what + ", frame " + std::to_string(c.frame));
    if (!c.picture) {
      EXPECT_THROW(input.Frame(c.frame, rate), ImageFileError);
      EXPECT_EQ(input.MissingFrames({c.frame}, rate).size(), 1u);
      continue;
    }
    EXPECT_EQ(PictureOf(input.Frame(c.frame, rate)), *c.picture);
    EXPECT_TRUE(input.MissingFrames({c.frame}, rate).empty());
  }
}

// A 25 fps clip of 50 pictures (2 s) in a 30 fps scene: frame n starts at
// n / 30 s and shows picture floor(n / 30 * 25).
TEST(LayerSequence, AClipAtAnotherRateShowsThePictureOfEachFramesStartTime) {
  if (std::system("ffmpeg -version >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "ffmpeg is not installed (scripts/setup installs it)";
  }
  const fs::path dir = testing::ScratchDir();
  for (int number = 0; number < 50; ++number) {
    WritePicture(dir / ("p." + std::to_string(number) + ".png"), number);
  }
  const fs::path clip = dir / "clip.mkv";
  const std::string encode = "ffmpeg -v error -y -framerate 25 -i " + (dir / "p.%d.png").string() +
                             " -c:v ffv1 -pix_fmt bgra " + clip.string();
  ASSERT_EQ(std::system(encode.c_str()), 0);
  const FrameRate thirty{30, 1};

  ExpectPictures(*OpenLayerSequence(clip), thirty,
                 {{0, 0}, {1, 0}, {7, 5}, {58, 48}, {59, 49}, {60, std::nullopt}}, "default");
  ExpectPictures(*OpenLayerSequence(clip, {1001, Outside::kRefuse}), thirty,
                 {{1000, std::nullopt}, {1001, 0}, {1008, 5}, {1061, std::nullopt}},
                 "from 1001");
  ExpectPictures(*OpenLayerSequence(clip, {10, Outside::kHold}), thirty,
                 {{9, 0}, {500, 49}}, "held");
  ExpectPictures(*OpenLayerSequence(clip, {10, Outside::kTransparent}), thirty,
                 {{9, -1}, {70, -1}}, "transparent");
  // NTSC's rate: frame n starts at n * 1001 / 30000 s; picture 48 starts at
  // 1.92 s, frame 57 at 1.902 s, frame 58 at 1.935 s, frame 60 at 2.002 s.
  ExpectPictures(*OpenLayerSequence(clip), {30000, 1001},
                 {{57, 47}, {58, 48}, {60, std::nullopt}}, "30000/1001");
}

// Plates numbered from 1001: by default frame n reads plate n; first_frame
// moves them in the scene's time.
TEST(LayerSequence, ASequenceNumberedFrom1001CanStartAtAnyFrame) {
  const fs::path dir = testing::ScratchDir();
  for (int number = 1001; number <= 1005; ++number) {
    WritePicture(dir / ("plate." + std::to_string(number) + ".png"), number - 1000);
  }
  const fs::path plates = dir / "plate.####.png";
  const FrameRate rate{25, 1};
  ExpectPictures(*OpenLayerSequence(plates), rate,
                 {{1000, std::nullopt}, {1001, 1}, {1005, 5}, {1006, std::nullopt}}, "own numbers");
  ExpectPictures(*OpenLayerSequence(plates, {0, Outside::kRefuse}), rate,
                 {{0, 1}, {4, 5}, {5, std::nullopt}}, "from 0");
  ExpectPictures(*OpenLayerSequence(plates, {100, Outside::kHold}), rate,
                 {{0, 1}, {99, 1}, {100, 1}, {104, 5}, {105, 5}}, "held");
  ExpectPictures(*OpenLayerSequence(plates, {100, Outside::kTransparent}), rate,
                 {{99, -1}, {102, 3}, {105, -1}}, "transparent");
  // A gap inside the sequence is refused whatever lies outside it.
  fs::remove(dir / "plate.1003.png");
  ExpectPictures(*OpenLayerSequence(plates, {0, Outside::kHold}), rate, {{2, std::nullopt}},
                 "gap");
}

}  // namespace
}  // namespace host
