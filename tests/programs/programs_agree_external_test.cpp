// The rows of the programs table that run outside programs: the frei0r
// filter in each real host (ffmpeg, melt, gst-launch), fed the frames of an
// image-sequence scene and of a video-input scene; a scene whose input is a
// video (ffmpeg makes the clip here) through every program; and the demo,
// which writes its video with ffmpeg, against `orbulet render` of the same
// scene written as a file.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/testing/scratch_dir.h"
#include "programs/orbulet/demo_command.h"
#include "programs/orbulet/demo_scene.h"
#include "tests/programs/program_rows.h"

namespace program_rows {
namespace {

// What a frei0r host is given for frame N of a scene: the scene's video, or
// the layers of frames 0 to N as RGBA pictures (in_0000.png...; for a host
// that cannot decode the video, GStreamer without its libav plug-ins), the
// scene's rate, and the controls the scene sets away from their defaults,
// each with the text that stands for the scene's value (doubles to the last
// bit; popups by number, so that no host has to quote an entry's spaces). A
// host renders from frame 0, as it plays a clip from its start.
struct HostFeed {
  host::Scene scene;
  host::FrameRate rate;
  A_long width = 0, height = 0;
  std::vector<orbulet_frei0r::Control> controls;
  std::vector<std::string> texts;  // per control: the scene's value as text
  std::vector<std::size_t> changed;  // controls whose value is not the default
  fs::path video;                    // the scene's input when it is a video
};

// Writes the layers of frames 0 to N as in_%04d.png in `dir`.
void WritePictures(const HostFeed& feed, const SceneCase& c, const fs::path& dir) {
  for (int frame = 0; frame <= c.frame; ++frame) {
    char name[32];
    std::snprintf(name, sizeof name, "in_%04d.png", frame);
    host::WriteFrameFile(dir / name,
                         host::ConvertDepth(host::LayerOfFrame(feed.scene, frame), host::Depth::k8));
  }
}

std::string ValueText(const orbulet_frei0r::Control& control,
                      const orbulet_frei0r::StoredValue& value) {
  if (const auto* number = std::get_if<double>(&value)) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", *number);
    return text;
  }
  if (const auto* entry = std::get_if<std::string>(&value)) {
    return std::to_string(orbulet_frei0r::ReadPopup(control, *entry).value_or(0));
  }
  const auto& color = std::get<f0r_param_color_t>(value);
  char text[80];
  std::snprintf(text, sizeof text, "%.9g/%.9g/%.9g", color.r, color.g, color.b);
  return text;
}

HostFeed FeedOf(const SceneCase& c) {
  host::EffectInstance effect(ORBULET_MODULE_PATH);
  const host::ModuleInstance defaults(effect.module());
  HostFeed feed;
  feed.scene = host::LoadScene(c.file, effect.definitions());
  effect.ApplyScene(feed.scene);
  feed.rate = feed.scene.render.rate;
  feed.width = feed.scene.layer.width();
  feed.height = feed.scene.layer.height();
  feed.controls = orbulet_frei0r::BuildControls(effect.definitions());
  for (std::size_t i = 0; i < feed.controls.size(); ++i) {
    const orbulet_frei0r::Control& control = feed.controls[i];
    switch (control.kind) {
      case orbulet_frei0r::ControlKind::kFrameRate:
        feed.texts.push_back(orbulet_frei0r::FrameRateText(feed.rate));
        feed.changed.push_back(i);
        break;
      case orbulet_frei0r::ControlKind::kTimeUnit:
      case orbulet_frei0r::ControlKind::kTimeOffset:
        feed.texts.push_back(control.default_text);  // the host's own unit, no offset
        break;
      default: {
        const orbulet_frei0r::StoredValue value = orbulet_frei0r::StoredValueOf(
            control, effect.session().params(), feed.width, feed.height);
        const orbulet_frei0r::StoredValue dephault = orbulet_frei0r::StoredValueOf(
            control, defaults.session().params(), feed.width, feed.height);
        feed.texts.push_back(ValueText(control, value));
        if (feed.texts.back() != ValueText(control, dephault)) feed.changed.push_back(i);
        break;
      }
    }
  }
  if (feed.scene.input_sequence && host::IsVideoFileName(feed.scene.input_sequence->FileOf(0))) {
    feed.video = feed.scene.input_sequence->FileOf(0);
  }
  return feed;
}

std::string RateText(const host::FrameRate& rate) {
  return std::to_string(rate.scale) + "/" + std::to_string(rate.step);
}

// Runs `command` in a shell with the build's filter on the hosts' frei0r
// path, then reads frame N of out_%04d.png as render would write it.
host::OwnedWorld HostOutput(const HostFeed& feed, const SceneCase& c, const fs::path& dir,
                            const std::string& command) {
  // Exported: a command may run several programs (ffmpeg makes melt's clip).
  // A registry of the run's own, so that no cached scan hides the filter.
  const std::string run = "cd '" + dir.string() + "' && export FREI0R_PATH='" +
                          fs::path(ORBULET_FREI0R_FILTER_PATH).parent_path().string() +
                          "' GST_REGISTRY='" + (dir / "gstreamer-registry.bin").string() +
                          "' && { " + command + "; } >host.log 2>&1";
  if (std::system(run.c_str()) != 0) {
    std::ostringstream log;
    log << std::ifstream(dir / "host.log").rdbuf();
    ADD_FAILURE() << run << " failed:\n" << log.str();
  }
  char name[32];
  std::snprintf(name, sizeof name, "out_%04d.png", c.frame);
  if (!fs::exists(dir / name)) {
    ADD_FAILURE() << "the host wrote no " << name;
    return {};
  }
  return AsRenderWritesIt(host::ReadImageFile(dir / name), feed.scene, c, dir / "host");
}

// The input options of an ffmpeg that reads the feed: the video, or the
// pictures at the scene's rate.
std::string FfmpegInput(const HostFeed& feed, const SceneCase& c, const fs::path& dir) {
  if (!feed.video.empty()) return "-i '" + feed.video.string() + "'";
  WritePictures(feed, c, dir);
  return "-framerate " + RateText(feed.rate) + " -start_number 0 -i in_%04d.png";
}

// ffmpeg: values by position, up to the last one the scene changes.
host::OwnedWorld FfmpegPicture(const SceneCase& c, const fs::path& dir) {
  const HostFeed feed = FeedOf(c);
  std::string values;
  for (std::size_t i = 0; i <= feed.changed.back(); ++i) {
    values += (i == 0 ? "" : "|") + feed.texts[i];
  }
  return HostOutput(feed, c, dir,
                    "ffmpeg -v error -nostdin -y " + FfmpegInput(feed, c, dir) +
                        " -vf 'frei0r=orbulet:" + values +
                        "' -c:v png -pix_fmt rgba -start_number 0 out_%04d.png");
}

// melt: the video, or a lossless clip of the pictures, in a profile of its
// size and rate (so that MLT neither scales nor converts them), values by
// name.
host::OwnedWorld MeltPicture(const SceneCase& c, const fs::path& dir) {
  const HostFeed feed = FeedOf(c);
  WriteText(dir / "profile", "description=the scene\nframe_rate_num=" +
                                 std::to_string(feed.rate.scale) + "\nframe_rate_den=" +
                                 std::to_string(feed.rate.step) + "\nwidth=" +
                                 std::to_string(feed.width) + "\nheight=" +
                                 std::to_string(feed.height) +
                                 "\nprogressive=1\nsample_aspect_num=1\nsample_aspect_den=1\n"
                                 "display_aspect_num=" + std::to_string(feed.width) +
                                 "\ndisplay_aspect_den=" + std::to_string(feed.height) +
                                 "\ncolorspace=709\n");
  std::string values;
  for (const std::size_t i : feed.changed) {
    values += " '" + feed.controls[i].name + "=" + feed.texts[i] + "'";
  }
  std::string clip = "'" + feed.video.string() + "'", make_clip = "true";
  if (feed.video.empty()) {
    clip = "clip.mov";
    make_clip = "ffmpeg -v error -nostdin -y " + FfmpegInput(feed, c, dir) + " -c:v png clip.mov";
  }
  return HostOutput(feed, c, dir,
                    make_clip + " && melt -quiet -profile ./profile " + clip +
                        " out=" + std::to_string(c.frame) +
                        " -filter frei0r.orbulet" + values +
                        " -consumer avformat:out_%04d.png vcodec=png pix_fmt=rgba start_number=0");
}

// gst-launch: the pictures decoded to RGBA, values as properties by their
// lower-case names.
host::OwnedWorld GstLaunchPicture(const SceneCase& c, const fs::path& dir) {
  const HostFeed feed = FeedOf(c);
  // The video's frames as pictures, decoded by ffmpeg as a user would.
  std::string pictures = "true";
  if (feed.video.empty()) {
    WritePictures(feed, c, dir);
  } else {
    pictures = "ffmpeg -v error -nostdin -y -i '" + feed.video.string() + "' -frames:v " +
               std::to_string(c.frame + 1) + " -pix_fmt rgba -start_number 0 in_%04d.png";
  }
  std::string values;
  for (const std::size_t i : feed.changed) {
    std::string property;
    for (const char ch : feed.controls[i].name) {
      property += std::isalnum(static_cast<unsigned char>(ch))
                      ? static_cast<char>(std::tolower(static_cast<unsigned char>(ch)))
                      : '-';
    }
    values += " '" + property + "=" + feed.texts[i] + "'";
  }
  return HostOutput(feed, c, dir,
                    pictures + " && gst-launch-1.0 -q multifilesrc location=in_%04d.png index=0 stop-index=" +
                        std::to_string(c.frame) + " caps='image/png,framerate=" +
                        RateText(feed.rate) +
                        "' ! pngdec ! videoconvert ! video/x-raw,format=RGBA ! "
                        "frei0r-filter-orbulet" + values +
                        " ! pngenc ! multifilesink location=out_%04d.png");
}

const ProgramRow kFrei0rHosts[] = {
    {"frei0r filter in ffmpeg", &FfmpegPicture, false, true},
    {"frei0r filter in melt", &MeltPicture, false, true},
    {"frei0r filter in gst-launch", &GstLaunchPicture, false, true},
};

// Frames 0-3 red, 4-6 blue, as in the in-process table: frame 5 shows blue
// only when each host frame carries its own picture to the filter.
TEST(ProgramsAgreeExternal, AnImageSequenceRendersInEveryFrei0rHostAsRenderRendersIt) {
  const fs::path dir = host::testing::ScratchDir();
  WriteSequenceScene(dir);
  for (const int frame : {2, 5}) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    const SceneCase c{"sequence", dir / "sequence.json", frame, ".png", true};
    ExpectEveryProgramRendersAsRender(
        c, dir / ("frame" + std::to_string(frame)),
        std::vector<ProgramRow>(std::begin(kFrei0rHosts), std::end(kFrei0rHosts)));
  }
}

TEST(ProgramsAgreeExternal, AVideoInputRendersAsRenderRendersIt) {
  const fs::path dir = host::testing::ScratchDir();
  // Three red frames, then three blue: frame 4 is blue only when the
  // frame's own picture of the video is taken.
  for (int frame = 0; frame < 6; ++frame) {
    WriteSolidPng(dir / ("in." + std::to_string(frame) + ".png"), 96, 54,
                  frame < 3 ? PF_Pixel8{255, 230, 30, 20} : PF_Pixel8{255, 20, 40, 230});
  }
  // Lossless, so that each video frame is exactly its picture.
  const std::string encode = "ffmpeg -v error -nostdin -y -framerate 30 -i " +
                             (dir / "in.%d.png").string() + " -c:v ffv1 -pix_fmt bgra " +
                             (dir / "in.mkv").string();
  ASSERT_EQ(std::system(encode.c_str()), 0) << encode;
  WriteText(dir / "video.json", R"({
    "input": "in.mkv",
    "params": {"Producer": [48, 27], "Radius X": 3, "Radius Y": 3, "Birth Rate": 3},
    "render": {"depth": 8}})");
  const SceneCase c{"video", dir / "video.json", 4, ".png", true};
  std::vector<ProgramRow> rows(std::begin(kRenderingPrograms), std::end(kRenderingPrograms));
  rows.insert(rows.end(), std::begin(kFrei0rHosts), std::end(kFrei0rHosts));
  ExpectEveryProgramRendersAsRender(c, dir, rows);
}

// `orbulet demo` renders its built-in scene: the same scene as a file, with
// the demo's layer as its input image, renders the same frames.
TEST(ProgramsAgreeExternal, TheDemoRendersAsRenderRendersItsScene) {
  const fs::path dir = host::testing::ScratchDir();
  host::WriteFrameFile(dir / "demo_layer.png", cli::DemoLayer());
  nlohmann::json document = cli::DemoSceneDocument();
  document["input"] = "demo_layer.png";
  WriteText(dir / "demo.json", document.dump());

  std::ostringstream out, err;
  ASSERT_EQ(cli::RunDemo(ORBULET_MODULE_PATH, dir / "demo", out, err, 2), 0) << err.str();
  fs::create_directories(dir / "render");
  const SceneCase c{"demo", dir / "demo.json", 1};
  const host::OwnedWorld reference = RenderCommandPicture(c, dir / "render");
  const host::OwnedWorld demo = host::ReadImageFile(dir / "demo" / "frame_0001.png");
  ASSERT_EQ(demo.width(), reference.width());
  ASSERT_EQ(demo.height(), reference.height());
  for (A_long y = 0; y < reference.height(); ++y) {
    for (A_long x = 0; x < reference.width(); ++x) {
      const PF_Pixel8& a = demo.Pixel8(x, y);
      const PF_Pixel8& b = reference.Pixel8(x, y);
      ASSERT_TRUE(a.alpha == b.alpha && a.red == b.red && a.green == b.green && a.blue == b.blue)
          << "pixel " << x << "," << y << " differs";
    }
  }
}

}  // namespace
}  // namespace program_rows
