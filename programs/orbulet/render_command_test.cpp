// `orbulet render` end to end in this process: the files it writes for
// several frames at once, each format's alpha and colour conventions,
// refusals, write failures, inputs that change per frame and the ffmpeg
// paths. The signal and GNU parallel paths run the real program (see
// tests/scripts/).
#include "programs/orbulet/render_command.h"
#include "programs/orbulet/testing/render_run.h"

#include <OpenImageIO/imagebuf.h>
#include <OpenImageIO/imagebufalgo.h>
#include <OpenImageIO/imageio.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "host/render/effect_instance.h"
#include "programs/orbulet/exit_status.h"
#include "host/core/session/session.h"
#include "host/image_io/image_file.h"
#include "host/scene/scene.h"
#include "host/render/video_encoder.h"
#include "host/testing/scratch_dir.h"

namespace cli {
namespace {

namespace fs = std::filesystem;
namespace OIIO = OIIO_NAMESPACE;

// `input` is pasted in as raw JSON, so callers pass either an object such as {"color": "#3080C0"}
// or a file name with its quotes. The layer is 48 x 36, the size that WriteSolid's pictures have.
std::string Scene(const std::string& input, int depth) {
  return R"({"width": 48, "height": 36, "input": )" + input +
         R"(, "params": {"Producer": [24, 18], "Velocity": 0.5, "Gravity": 0,
             "Birth Rate": 2, "Blob Birth Size": 0.6, "Blob Death Size": 0.6},
             "render": {"depth": )" +
         std::to_string(depth) + "}}";
}

// The stream is a temporary that closes at the end of its statement, so the file is complete
// before its path is returned. Input names inside the scene are relative to `dir`, where the tests
// also put their pictures.
fs::path WriteScene(const fs::path& dir, const std::string& text,
                    const std::string& name = "scene.json") {
  std::ofstream(dir / name) << text;
  return dir / name;
}

using testing::Contents;
using testing::Render;
using testing::RunResult;

// Leaves `jobs` at 0, which means one per usable core but no more than there are frames. Two
// threads make the rows go through a shared runner even in tests that don't ask for one.
RenderOptions Options(const fs::path& scene, const std::string& frames, const fs::path& out) {
  RenderOptions options;
  options.scene = scene.string();
  options.frames = frames;
  options.out = out.string();
  options.threads = 2;
  return options;
}

// With `unassociated` the reader is asked to hand over straight colour as stored instead of
// multiplying it by alpha. Four channels are read as floats whatever the file holds, so it has to
// be RGBA. A file that can't be opened fails the test and gives an empty vector.
std::vector<float> ReadFloats(const fs::path& file, bool unassociated) {
  OIIO::ImageSpec config;
  if (unassociated) config.attribute("oiio:UnassociatedAlpha", 1);
  auto input = OIIO::ImageInput::open(file.string(), &config);
  EXPECT_TRUE(input) << file;
  if (!input) return {};
  const OIIO::ImageSpec& spec = input->spec();
  std::vector<float> values(static_cast<std::size_t>(spec.width) * spec.height * 4);
  EXPECT_TRUE(input->read_image(0, 0, 0, 4, OIIO::TypeDesc::FLOAT, values.data()));
  return values;
}

// The shell's status is 0 only if ffmpeg was found and ran; its output is thrown away.
bool HaveFfmpeg() { return std::system("ffmpeg -version >/dev/null 2>&1") == 0; }

// Compares whole files byte by byte, so neither the pixels nor the metadata may depend on how many
// frames ran at once or on which frame a job rendered before.
TEST(RenderCommand, FilesAreTheSameWhateverTheJobsAndTheOrder) {
  const fs::path dir = host::testing::ScratchDir();
  const fs::path scene = WriteScene(dir, Scene(R"({"color": "#3080C0"})", 8));
  const struct {
    const char* folder;
    const char* frames;
    int jobs;
  } runs[] = {
      {"one", "20-27", 1}, {"four", "20-27", 4}, {"reversed", "27,26,25,24,23,22,21,20", 3}};
  for (const auto& run : runs) {
    RenderOptions options = Options(scene, run.frames, dir / run.folder / "f_##.png");
    options.jobs = run.jobs;
    const RunResult result = Render(options);
    ASSERT_EQ(result.status, 0) << result.err;
  }
  for (int frame = 20; frame <= 27; ++frame) {
    const std::string name = "f_" + std::to_string(frame) + ".png";
    const std::string one = Contents(dir / "one" / name);
    // Without this, three empty results would compare equal and the test would pass with nothing
    // rendered.
    ASSERT_FALSE(one.empty()) << name;
    EXPECT_EQ(Contents(dir / "four" / name), one) << name;
    EXPECT_EQ(Contents(dir / "reversed" / name), one) << name;
  }
  for (const fs::directory_entry& entry : fs::directory_iterator(dir / "four")) {
    // Searching backwards from position 0 can match only at the start of the name, so this asks
    // whether the name begins with the prefix of temporary files.
    EXPECT_EQ(entry.path().filename().string().rfind(".orbulet-", 0), std::string::npos)
        << "temporary file left: " << entry.path();
  }
}

// EXR frames are premultiplied by default (EXR's convention), and, kept in
// the layer's encoding, compositing them as premultiplied gives what --over
// gives (which composites in that encoding).
TEST(RenderCommand, ExrFramesArePremultipliedTaggedAndCompositeLikeOver) {
  const fs::path dir = host::testing::ScratchDir();
  const fs::path scene = WriteScene(dir, Scene(R"({"color": "#D04020"})", 32));
  // Keeps the files in the layer's encoding. An .exr would otherwise be converted to linear light,
  // and compositing there gives other values than --over does.
  const auto srgb = [&](const char* name) {
    RenderOptions options = Options(scene, "30", dir / name);
    options.colorspace = "sRGB";
    return options;
  };
  ASSERT_EQ(Render(srgb("default_#.exr")).status, 0);
  RenderOptions straight = srgb("straight_#.exr");
  straight.alpha = "straight";
  ASSERT_EQ(Render(straight).status, 0);
  RenderOptions over = srgb("over_#.exr");
  over.over = "#336699";
  ASSERT_EQ(Render(over).status, 0);

  auto input = OIIO::ImageInput::open((dir / "default_30.exr").string());
  ASSERT_TRUE(input);
  EXPECT_EQ(input->spec().get_int_attribute("oiio:UnassociatedAlpha", 0), 0);
  EXPECT_EQ(input->spec().get_string_attribute("colorspace"), "sRGB");
  const std::vector<float> premultiplied = ReadFloats(dir / "default_30.exr", false);
  const std::vector<float> values = ReadFloats(dir / "straight_30.exr", true);
  int partly_covered = 0;
  for (std::size_t i = 0; i < values.size(); i += 4) {
    const float alpha = values[i + 3];
    if (alpha > 0.0f && alpha < 1.0f) ++partly_covered;
    for (int c = 0; c < 3; ++c) {
      // Exact equality holds because the premultiplied value is the product of the same two
      // floats, rounded once: 0.5 at alpha 0.5 has to be 0.25, not merely close to it.
      ASSERT_EQ(premultiplied[i + c], values[i + c] * alpha) << i;
    }
  }
  EXPECT_GT(partly_covered, 0);  // soft edges, where the two conventions differ

  OIIO::ImageBuf foreground((dir / "default_30.exr").string());
  // The colour #336699 given to --over above, as floats: 0.2, 0.4, 0.6, opaque.
  const float color[4] = {0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, 1.0f};
  const OIIO::ImageBuf background = OIIO::ImageBufAlgo::fill(color, foreground.roi_full());
  // For premultiplied colour this computes foreground + (1 - alpha) x background: a stored red of
  // 0.4 at alpha 0.5 over 0.2 gives 0.5. Taking the file as straight would darken the soft edges.
  const OIIO::ImageBuf composed = OIIO::ImageBufAlgo::over(foreground, background);
  const std::vector<float> ours = ReadFloats(dir / "over_30.exr", false);
  std::vector<float> library(ours.size());
  ASSERT_TRUE(composed.get_pixels(composed.roi(), OIIO::TypeDesc::FLOAT, library.data()));
  for (std::size_t i = 0; i < ours.size(); ++i) {
    // One step of an 8-bit channel is allowed, as the two sides composite with different code.
    ASSERT_LE(std::fabs(ours[i] - library[i]), 1.0f / 255.0f) << i;
  }
}

// EXR files hold scene-linear light unless --colorspace says otherwise,
// whatever the render's depth: converted from the layer's encoding on
// straight values. Float TIFF files keep the encoding unless asked, and every
// float file is tagged with what it holds.
TEST(RenderCommand, ExrFilesAreLinearByDefaultAndFloatFilesTaggedWithWhatTheyHold) {
  const fs::path dir = host::testing::ScratchDir();
  const fs::path scene = WriteScene(dir, Scene(R"({"color": "#D04020"})", 32));
  const fs::path scene8 = WriteScene(dir, Scene(R"({"color": "#D04020"})", 8), "eight.json");
  // Renders frame 30 and returns the path it was written to, built by putting "30" in place of the
  // "#": "srgb_#.exr" becomes "srgb_30.exr". Straight alpha lets the stored colours be compared
  // with the transfer curve directly. It uses EXPECT because a gtest ASSERT can't be used in a
  // function that returns a value.
  const auto render = [&](const fs::path& which, const char* name,
                          std::optional<std::string> colorspace) {
    RenderOptions options = Options(which, "30", dir / name);
    options.alpha = "straight";
    options.colorspace = colorspace;
    EXPECT_EQ(Render(options).status, 0) << name;
    return dir / (std::string(name).substr(0, std::string(name).find('#')) + "30" +
                  fs::path(name).extension().string());
  };
  const fs::path encoded_exr = render(scene, "srgb_#.exr", "sRGB");
  const fs::path linear_exr = render(scene, "linear_#.exr", std::nullopt);
  const fs::path asked_exr = render(scene, "asked_#.exr", "linear");
  const fs::path encoded_tif = render(scene, "srgb_#.tif", std::nullopt);
  const fs::path linear_tif = render(scene, "linear_#.tif", "linear");
  const fs::path eight_png = render(scene8, "eight_#.png", std::nullopt);
  const fs::path eight_exr = render(scene8, "eight_#.exr", std::nullopt);
  // The attribute differs by format: the .exr files are looked up under "colorspace", and the
  // linear one also under OpenImageIO's own name, while the TIFF is checked under the latter
  // alone.
  const struct {
    fs::path file;
    const char* attribute;
    std::string value;
  } tags[] = {
      {encoded_exr, "colorspace", "sRGB"},   {linear_exr, "colorspace", "linear"},
      {linear_exr, "oiio:ColorSpace", "Linear"}, {eight_exr, "colorspace", "linear"},
      {encoded_tif, "oiio:ColorSpace", "sRGB"},
  };
  for (const auto& tag : tags) {
    auto input = OIIO::ImageInput::open(tag.file.string());
    ASSERT_TRUE(input) << tag.file << ": " << OIIO::geterror();
    EXPECT_EQ(input->spec().get_string_attribute(tag.attribute), tag.value) << tag.file;
  }
  auto linear_tif_input = OIIO::ImageInput::open(linear_tif.string());
  ASSERT_TRUE(linear_tif_input) << OIIO::geterror();
  // 0xFFFF is Exif's value for "uncalibrated"; it keeps a reader from taking the linear values for
  // sRGB.
  EXPECT_EQ(linear_tif_input->spec().get_int_attribute("Exif:ColorSpace"), 0xFFFF);
  // The default and an explicit "linear" have to give the same bytes, tags included.
  EXPECT_EQ(Contents(linear_exr), Contents(asked_exr));
  // The container must not change the numbers: TIFF and EXR hold identical floats, both in the
  // layer's encoding and in linear light.
  EXPECT_EQ(ReadFloats(encoded_tif, true), ReadFloats(encoded_exr, true));
  EXPECT_EQ(ReadFloats(linear_tif, true), ReadFloats(linear_exr, true));

  // The standard sRGB decoding curve, straight near black and a power above it: 0.5 becomes about
  // 0.214.
  const auto to_linear = [](float v) {
    return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
  };
  // An 8-bit frame in EXR: b / 255, then linear.
  const host::OwnedWorld png = host::ReadImageFile(eight_png);
  const std::vector<float> eight = ReadFloats(eight_exr, true);
  ASSERT_EQ(eight.size(), static_cast<std::size_t>(png.width() * png.height() * 4));
  for (std::size_t i = 0; i < eight.size(); i += 4) {
    // Turns the float index back into a pixel: at width 48, i = 196 is pixel 49, which is x = 1, y
    // = 1.
    const PF_Pixel8 p = png.Pixel8(static_cast<A_long>(i / 4) % png.width(),
                                   static_cast<A_long>(i / 4) / png.width());
    ASSERT_NEAR(eight[i], to_linear(p.red / 255.0f), 1e-4) << i;
    ASSERT_NEAR(eight[i + 1], to_linear(p.green / 255.0f), 1e-4) << i;
    ASSERT_NEAR(eight[i + 2], to_linear(p.blue / 255.0f), 1e-4) << i;
    // Alpha is coverage, not light, so it skips the curve and has to match exactly.
    ASSERT_EQ(eight[i + 3], p.alpha / 255.0f) << i;
  }

  const std::vector<float> encoded = ReadFloats(encoded_exr, true);
  const std::vector<float> converted = ReadFloats(linear_exr, true);
  for (std::size_t i = 0; i < encoded.size(); i += 4) {
    // Passes over fully transparent pixels and reds that are not strictly between 0 and 1, so the
    // curve is checked on the values in between. Green and blue are not compared here.
    if (encoded[i + 3] == 0.0f || encoded[i] <= 0.0f || encoded[i] >= 1.0f) continue;
    ASSERT_NEAR(converted[i], to_linear(encoded[i]), 1e-4) << i;
    ASSERT_EQ(converted[i + 3], encoded[i + 3]) << i;
  }
}

TEST(RenderCommand, RefusesWhatCannotBeWrittenBeforeRendering) {
  const fs::path dir = host::testing::ScratchDir();
  const fs::path scene8 = WriteScene(dir, Scene(R"({"color": "#3080C0"})", 8), "eight.json");
  // At this rate a frame lasts 1001 time units, so frame 2147483 would start at 2149630483, beyond
  // the 32-bit limit of 2147483647.
  const fs::path slow_rate =
      WriteScene(dir, R"({"width": 8, "height": 8, "fps": "30000/1001"})", "ntsc.json");
  const fs::path out = dir / "out" / "f_#.png";
  // Each case changes the same base options, so the refusal can be traced to that change.
  const auto with = [&](auto change) {
    RenderOptions options = Options(scene8, "0-2", out);
    change(options);
    return options;
  };
  const struct {
    RenderOptions options;
    const char* message;
  } cases[] = {
      {with([&](RenderOptions& o) { o.dump_field = o.out; }), "names the same files as --out"},
      {with([&](RenderOptions& o) {
         o.scene = slow_rate.string();
         o.frames = "2147483";
       }),
       "the last frame at this rate is 2145338"},
      {with([](RenderOptions& o) { o.alpha = "premultiplied"; }), "straight alpha only"},
      {with([](RenderOptions& o) { o.compression = "piz"; }), "a zlib level 0 to 9"},
      {with([](RenderOptions& o) { o.colorspace = "linear"; }), "only float files"},
      {with([](RenderOptions& o) { o.over = "blue"; }), "#RRGGBB"},
      {with([&](RenderOptions& o) { o.contact_sheet = (dir / "out" / "s.pfm").string(); }),
       "written as .png, .tif, .tiff or .exr"},
      {with([&](RenderOptions& o) { o.out = (dir / "out" / "f_#.jpg").string(); }),
       "is written as .png, .tif, .tiff or .exr"},
  };
  for (const auto& c : cases) {
    try {
      const RunResult run = Render(c.options);
      // A render that returns at all, even with a failing status, counts as a miss: these refusals
      // have to be thrown.
      ADD_FAILURE() << "accepted (status " << run.status << "); expected " << c.message;
    } catch (const std::exception& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
    // The "out" folder does not exist beforehand and no case removes it, so its absence shows that
    // no case so far has written there.
    EXPECT_FALSE(fs::exists(dir / "out")) << c.message;
  }
}

TEST(RenderCommand, AFailedWriteEndsTheRenderWithTheReason) {
  const fs::path dir = host::testing::ScratchDir();
  const fs::path scene = WriteScene(dir, Scene(R"({"color": "#3080C0"})", 8));
  // A plain file where the folder should be makes the write fail for every user; a folder without
  // write permission would not stop root.
  std::ofstream(dir / "not_a_folder") << "x";
  const RunResult run = Render(Options(scene, "0-3", dir / "not_a_folder" / "f_#.png"));
  // The options themselves are valid, so the failure shows up once the render runs and comes back
  // as a status with text on `err`. The count is on the second line that RunRender prints for a
  // failure.
  EXPECT_EQ(run.status, kExitRetry);
  EXPECT_NE(run.err.find("Not a directory"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("0 of 4 frames written"), std::string::npos) << run.err;
}

// A pixel-exact solid layer per frame, so each frame's input shows.
void WriteSolid(const fs::path& file, PF_Pixel8 color) {
  // PF_Pixel8 lists alpha first, so {255, 200, 40, 40} is an opaque red.
  host::OwnedWorld layer = host::OwnedWorld::Make(48, 36, host::Depth::k8);
  for (A_long y = 0; y < 36; ++y) {
    for (A_long x = 0; x < 48; ++x) layer.Pixel8(x, y) = color;
  }
  host::WriteFrameFile(file, layer);
}

TEST(RenderCommand, ImageSequenceInputsAreFrameMatched) {
  const fs::path dir = host::testing::ScratchDir();
  // Three clearly different colours, so a frame that took its neighbour's input would give a
  // different picture.
  WriteSolid(dir / "in.0030.png", {255, 200, 40, 40});
  WriteSolid(dir / "in.0031.png", {255, 40, 200, 40});
  WriteSolid(dir / "in.0032.png", {255, 40, 40, 200});
  const fs::path sequence = WriteScene(dir, Scene(R"("in.####.png")", 8), "sequence.json");
  const fs::path still = WriteScene(dir, Scene(R"("in.0031.png")", 8), "still.json");
  RenderOptions options = Options(sequence, "30-32", dir / "seq_#.png");
  // Two frames in flight need two different inputs at the same time, which one input shared
  // between jobs would get wrong.
  options.jobs = 2;
  ASSERT_EQ(Render(options).status, 0);
  ASSERT_EQ(Render(Options(still, "31", dir / "still_#.png")).status, 0);
  // Frame 31 of the sequence has to match a render of that one picture as a still. The next check
  // rules out that the input simply has no effect on the output.
  EXPECT_EQ(Contents(dir / "seq_31.png"), Contents(dir / "still_31.png"));
  EXPECT_NE(Contents(dir / "seq_30.png"), Contents(dir / "seq_31.png"));

  // The sequence ends at 32, so frame 33 has no picture. The message has to name both the frame
  // and the file that was looked for.
  const RunResult missing = Render(Options(sequence, "32-33", dir / "gap_#.png"));
  EXPECT_EQ(missing.status, kExitCannotRender);
  EXPECT_NE(missing.err.find("frame 33: the input sequence has no"), std::string::npos)
      << missing.err;
  EXPECT_NE(missing.err.find("in.0033.png"), std::string::npos) << missing.err;
}

// Outputs that would land on an input or on each other, however they are
// spelt, are refused before the first frame, and nothing is written.
TEST(RenderCommand, OutputsNeverReplaceInputsOrEachOther) {
  const fs::path dir = host::testing::ScratchDir();
  fs::create_directories(dir / "in");
  WriteSolid(dir / "in" / "k_0001.png", {255, 200, 40, 40});
  WriteSolid(dir / "in" / "k_0002.png", {255, 40, 200, 40});
  const fs::path sequence = WriteScene(dir, Scene(R"("in/k_####.png")", 8), "sequence.json");
  const fs::path still = WriteScene(dir, Scene(R"("in/k_0001.png")", 8), "still.json");
  const fs::path still_float = WriteScene(dir, Scene(R"("in/k_0001.png")", 32), "float.json");
  const fs::path out = dir / "o" / "k_####.png";
  // Takes the scene as well as the change, since the cases differ in whether the input is a
  // sequence or a still and in the render's depth.
  const auto with = [&](const fs::path& scene, auto change) {
    RenderOptions options = Options(scene, "1-2", out);
    change(options);
    return options;
  };
  const struct {
    const char* name;
    RenderOptions options;
    const char* message;
  } cases[] = {
      {"frames over the input sequence",
       with(sequence, [&](RenderOptions& o) { o.out = (dir / "in" / "k_####.png").string(); }),
       "frame 1 ("},
      {"frames over the input sequence, spelt another way",
       with(sequence,
            [&](RenderOptions& o) { o.out = (dir / "in" / ".." / "in" / "k_%04d.png").string(); }),
       "would replace the input"},
      {"contact sheet over the input image",
       with(still,
            [&](RenderOptions& o) { o.contact_sheet = (dir / "in" / "k_0001.png").string(); }),
       "the contact sheet ("},
      {"contact sheet over a frame",
       with(still,
            [&](RenderOptions& o) { o.contact_sheet = (dir / "o" / "k_0002.png").string(); }),
       "would replace frame 2"},
      {"field over the frames by an absolute path",
       with(still_float, [&](RenderOptions& o) {
         // One path is relative and the other absolute, so RunRender's comparison of the texts
         // finds them different; the expected message is that of the later check, which sees that
         // they are the same file.
         o.out = "o/k_####.exr";
         o.dump_field = (fs::current_path() / "o" / "k_####.exr").string();
       }),
       "the field of frame 1"},
      {"field as %d over frames as ## from the second frame on",
       with(still_float, [&](RenderOptions& o) {
         // Frame 5 gives "k_05" and "k_5", which differ, but frame 10 gives "k_10" for both
         // patterns. A check of the first frame alone would let this pass.
         o.frames = "5,10";
         o.out = (dir / "o" / "k_##.exr").string();
         o.dump_field = (dir / "o" / "k_%d.exr").string();
       }),
       "the field of frame 10 ("},
      {"video named like frame 1",
       with(still, [&](RenderOptions& o) { o.video = (dir / "o" / "k_0001.png").string(); }),
       "a video is written as"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult run;
    try {
      run = Render(c.options);
    } catch (const std::exception& error) {
      // Some of these refusals are thrown and others come back as a status. Folding both into one
      // result lets the same checks apply to either.
      run = {ExitStatusOf(error), "", error.what()};
    }
    EXPECT_EQ(run.status, kExitUsage) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(dir / "o"));
    // The case with a relative --out would write under the working directory, not the scratch
    // folder, so both places are looked at.
    EXPECT_FALSE(fs::exists(fs::current_path() / "o"));
    // Counts the entries of the input folder: still the two pictures, with no output or temporary
    // file beside them.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "in"), fs::directory_iterator()), 2);
  }
  // The file's presence is not enough; its red of 200 shows that the picture was not replaced.
  EXPECT_EQ(host::ReadImageFile(dir / "in" / "k_0001.png").Pixel8(0, 0).red, 200);
}

TEST(RenderCommand, VideoInputsSheetsAndVideosGoThroughFfmpeg) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed (scripts/setup installs it)";
  const fs::path dir = host::testing::ScratchDir();
  for (int frame = 0; frame < 3; ++frame) {
    // Red rises by 60 a frame (0, 60, 120), so picking the wrong video frame would show.
    WriteSolid(dir / ("in." + std::to_string(frame) + ".png"),
               {255, static_cast<A_u_char>(60 * frame), 90, 160});
  }
  // Lossless, so that each video frame is exactly its picture.
  const std::string encode = "ffmpeg -v error -y -framerate 30 -i " + (dir / "in.%d.png").string() +
                             " -c:v ffv1 -pix_fmt bgra " + (dir / "in.mkv").string();
  ASSERT_EQ(std::system(encode.c_str()), 0);
  const fs::path video_scene = WriteScene(dir, Scene(R"("in.mkv")", 8), "video.json");
  const fs::path still = WriteScene(dir, Scene(R"("in.2.png")", 8), "still.json");
  // One render feeds the frame files, the video and the contact sheet together, so the sinks are
  // tested side by side.
  RenderOptions options = Options(video_scene, "0-2", dir / "v_#.png");
  options.video = (dir / "out.mp4").string();
  options.contact_sheet = (dir / "sheet.png").string();
  const RunResult run = Render(options);
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(Render(Options(still, "2", dir / "still_#.png")).status, 0);
  // Frame 2 read out of the video has to give the same bytes as the picture it was encoded from.
  EXPECT_EQ(Contents(dir / "v_2.png"), Contents(dir / "still_2.png"));

  // The video over the input video: refused before any frame, the input kept.
  const std::string input_video = Contents(dir / "in.mkv");
  RenderOptions over_input = Options(video_scene, "0-2", dir / "w_#.png");
  // The extra "." makes the path's text differ from the input's, so comparing the strings alone
  // would not notice the clash.
  over_input.video = (dir / "." / "in.mkv").string();
  const RunResult refused = Render(over_input);
  EXPECT_EQ(refused.status, kExitUsage);
  EXPECT_NE(refused.err.find("the video ("), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("would replace the input"), std::string::npos) << refused.err;
  EXPECT_FALSE(fs::exists(dir / "w_0.png"));
  EXPECT_EQ(Contents(dir / "in.mkv"), input_video);

  // ffprobe decodes the stream to count its frames instead of trusting the header, and prints the
  // bare number, hence the "3" and a newline expected below.
  const std::string count =
      "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
      "stream=nb_read_frames -of csv=p=0 " +
      (dir / "out.mp4").string() + " > " + (dir / "count.txt").string();
  ASSERT_EQ(std::system(count.c_str()), 0);
  EXPECT_EQ(Contents(dir / "count.txt"), "3\n");
  const host::OwnedWorld sheet = host::ReadImageFile(dir / "sheet.png");
  EXPECT_GT(sheet.width(), 2 * 48);  // two columns of three tiles
}

TEST(RenderCommand, AMissingFfmpegIsSaidSo) {
  const fs::path dir = host::testing::ScratchDir();
  try {
    // The last argument replaces the program's name with one that does not exist, so the test
    // behaves the same whether or not ffmpeg is installed.
    host::VideoEncoder encoder(dir / "out.mp4", 8, 8, {30, 1}, 1, 1,
                               host::ChooseVideoCodec("", dir / "out.mp4"),
                               "orbulet-test-no-such-ffmpeg");
    ADD_FAILURE() << "started";
  } catch (const host::ChildProcessError& error) {
    EXPECT_NE(std::string(error.what()).find("is not installed"), std::string::npos)
        << error.what();
  }
  // The failed start must not leave a partial video or a temporary file.
  EXPECT_TRUE(fs::is_empty(dir));
}

// An interrupted frame ends through the module's cancel path with every
// suite given back and every temporary world disposed.
TEST(RenderCommand, CancelledFramesBalanceTheirSuites) {
  // Works on the session directly instead of through Render, because the suite counts and leaked
  // worlds are in the FrameResult, which RunRender does not hand out.
  host::EffectInstance host(ORBULET_MODULE_PATH);
  const fs::path dir = host::testing::ScratchDir();
  const host::Scene scene = host::LoadScene(
      WriteScene(dir, Scene(R"({"color": "#3080C0"})", 8)), host.definitions());
  host::ApplyScene(scene, host.session());
  host.session().SetRecording(true);  // for the suite counts
  // Cancels at the first, third and sixth progress call, to leave the module at different depths
  // of its work. All three frames use one session, so each cancelled frame also has to leave it
  // fit for the next.
  for (const int cancel_at : {1, 3, 6}) {
    host::RenderSettings settings = scene.render;
    int calls = 0;
    settings.on_progress = [&](A_long, A_long) {
      // With cancel_at 3, calls 1 and 2 return no error and call 3 cancels. Any further call would
      // be cancelled too, but it would raise `calls` to 4 and fail the count below.
      return ++calls >= cancel_at ? PF_Interrupt_CANCEL : PF_Err_NONE;
    };
    const host::FrameResult result = host.session().RenderFrame(30, settings);
    SCOPED_TRACE(cancel_at);
    EXPECT_EQ(result.error, PF_Interrupt_CANCEL);
    EXPECT_EQ(calls, cancel_at);  // no progress call after the cancel
    EXPECT_TRUE(host::Balanced(result.suites));
    EXPECT_EQ(result.leaked_worlds, 0);
  }
}

}  // namespace
}  // namespace cli
