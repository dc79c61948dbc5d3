// The programs that render scenes, each as a row that makes its picture of
// one frame of a scene file the way that program does, so that tables of
// scenes x programs can hold every program to what `orbulet render` writes.
//
// A program joins the tables by adding a ProgramRow whose `picture` drives
// it and returns its frame as it would be written (AsRenderWritesIt), and,
// when it reads scene files, a SceneReader (programs_agree_test.cpp).
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "host/core/session/module_loader.h"
#include "host/core/session/pixel_convert.h"
#include "host/image_io/image_file.h"
#include "host/image_io/image_format.h"
#include "host/render/effect_instance.h"
#include "host/render/file_sinks.h"
#include "host/render/frame_loop.h"
#include "host/render/memory_sinks.h"
#include "host/scene/scene.h"
#include "host/core/pixels/parallel_for.h"
#include "programs/frei0r/control_values.h"
#include "programs/frei0r/controls.h"
#include "programs/frei0r/filter_instance.h"
#include "programs/frei0r/frei0r_api.h"
#include "programs/frei0r/rgba_frame.h"
#include "programs/frei0r/testing/loaded_filter.h"
#include "programs/orbulet/flat_command.h"
#include "programs/orbulet/preview/event_feed.h"
#include "programs/orbulet/preview/preview_session.h"
#include "programs/orbulet/render_command.h"
#include "programs/windows_test_host/flat_render.h"

namespace program_rows {

namespace fs = std::filesystem;

struct SceneCase {
  std::string name;
  fs::path file;
  int frame = 0;
  // What `orbulet render` writes the scene's frames as: ".png" for 8- and
  // 16-bit scenes, ".exr" for float ones.
  std::string extension = ".png";
  // Whether a frei0r host can give the scene: an 8-bit render of the layer
  // alone (no lights of a composition), at the render settings' defaults.
  bool frei0r = false;
};

inline void PrintTo(const SceneCase& c, std::ostream* out) {
  *out << c.name << " frame " << c.frame;
}

// A frame as `orbulet render` writes it for the scene (in the case's file
// format, with the options every program writes a scene's frames with),
// read back: how every row's picture is compared. `stem` is the file
// without its extension.
inline host::OwnedWorld AsRenderWritesIt(const host::OwnedWorld& picture, const host::Scene& scene,
                                         const SceneCase& c, const fs::path& stem) {
  const fs::path file = stem.string() + c.extension;
  host::WriteFrameFile(file, picture, host::SceneFileOptions(*host::FormatOfPath(file), scene));
  return host::ReadImageFile(file);
}

struct ProgramRow {
  const char* program;
  // The program's picture of the case's frame; `dir` is the row's own
  // scratch folder.
  std::function<host::OwnedWorld(const SceneCase& c, const fs::path& dir)> picture;
  // The program shows 8 bits whatever the scene's depth (a browser does):
  // compared with render's frame converted to 8 bits as the host converts
  // depths.
  bool eight_bits = false;
  // A frei0r host: only for the scenes one can give (SceneCase::frei0r).
  bool frei0r = false;
};

inline std::string FrameFileName(const char* stem, int frame, const std::string& extension) {
  char name[32];
  std::snprintf(name, sizeof name, "%s_%04d", stem, frame);
  return name + extension;
}

// `orbulet render SCENE --frames N --out DIR/render_####.EXT`, EXT the
// case's own unless given.
inline host::OwnedWorld RenderCommandPicture(const SceneCase& c, const fs::path& dir,
                                             std::string extension = "") {
  if (extension.empty()) extension = c.extension;
  cli::RenderOptions options;
  options.scene = c.file.string();
  options.frames = std::to_string(c.frame);
  options.out = (dir / ("render_####" + extension)).string();
  options.quiet = true;
  std::ostringstream out, err;
  EXPECT_EQ(cli::RunRender(ORBULET_MODULE_PATH, options, out, err), 0) << err.str();
  return host::ReadImageFile(dir / FrameFileName("render", c.frame, extension));
}

// What the render layer gives a program that renders one frame (the panel's
// picture): the effect opened, the scene applied, frame N rendered.
inline host::OwnedWorld EffectInstancePicture(const SceneCase& c, const fs::path& dir) {
  host::EffectInstance effect(ORBULET_MODULE_PATH);
  const host::Scene scene = host::LoadScene(c.file, effect.definitions());
  effect.ApplyScene(scene);
  const host::FrameResult result = effect.RenderFrame(c.frame, scene.render);
  host::CheckFrame(result, c.frame);
  return AsRenderWritesIt(result.frame, scene, c, dir / "instance");
}

// The frame loop of the render layer into a caller's buffer (what a
// program with its own output takes: the panel's range, a filter), with
// the case's frame among others so that several workers run.
inline host::OwnedWorld FrameLoopPicture(const SceneCase& c, const fs::path& dir) {
  host::EffectInstance effect(ORBULET_MODULE_PATH);
  const host::Scene scene = host::LoadScene(c.file, effect.definitions());
  std::vector<host::OwnedWorld> pictures;
  host::RenderPlan plan;
  plan.module_path = ORBULET_MODULE_PATH;
  plan.scene = &scene;
  plan.settings = scene.render;
  plan.frames = {c.frame + 1, c.frame};
  plan.jobs = 2;
  plan.sinks.push_back(std::make_shared<host::BufferSink>(pictures));
  const host::RenderOutcome outcome = host::RenderFrames(plan, nullptr);
  EXPECT_EQ(outcome.failure, "");
  return AsRenderWritesIt(pictures.at(1), scene, c, dir / "loop");
}

// The Windows test host's part on Linux: `orbulet flat` writes the frame's
// flat scene, which the test host's renderer draws with the host core alone.
inline host::OwnedWorld WindowsTestHostPicture(const SceneCase& c, const fs::path& dir) {
  cli::FlatOptions options;
  options.scene = c.file.string();
  options.frames = std::to_string(c.frame);
  options.out = (dir / "flat").string();
  std::ostringstream out, err;
  EXPECT_EQ(cli::RunFlat(ORBULET_MODULE_PATH, options, out, err), 0) << err.str();
  const auto module = std::make_shared<const host::LoadedModule>(ORBULET_MODULE_PATH);
  test_host::FlatSceneRender render(module, dir / "flat" / (c.file.stem().string() + ".flat"));
  const host::FrameResult result =
      render.Render(c.frame, render.scene().render.depth, render.scene().render.path);
  host::CheckFrame(result, c.frame);
  // The flat form keeps no file options: render's come from the scene file.
  const host::Scene scene = host::LoadScene(c.file, host::ModuleInstance(module).definitions());
  return AsRenderWritesIt(result.frame, scene, c, dir / "windows");
}

// The panel (`orbulet preview`) opened on the scene file: the picture it
// shows of the frame.
inline host::OwnedWorld PanelPicture(const SceneCase& c, const fs::path& dir) {
  preview::EventFeed feed;
  preview::PreviewSession panel(ORBULET_MODULE_PATH, c.file, dir / "range", feed);
  preview::FrameRequest request;
  request.frame = c.frame;
  const std::optional<preview::Picture> picture = panel.Render(request);
  EXPECT_TRUE(picture);
  if (!picture) return {};
  std::ofstream(dir / "panel.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(picture->png.data()),
             static_cast<std::streamsize>(picture->png.size()));
  return host::ReadImageFile(dir / "panel.png");
}

// The panel's "Render to files" of the one frame, read back.
inline host::OwnedWorld PanelRange(const SceneCase& c, const fs::path& dir) {
  preview::EventFeed feed;
  preview::PreviewSession panel(ORBULET_MODULE_PATH, c.file, dir / "range", feed);
  panel.StartRangeRender(c.frame, c.frame);
  std::uint64_t seen = 0;
  std::string end;
  while (end.empty()) {
    const std::vector<preview::FeedEvent> events = feed.After(seen, std::chrono::seconds(60));
    EXPECT_FALSE(events.empty()) << "the range never ended";
    if (events.empty()) return {};
    for (const preview::FeedEvent& event : events) {
      seen = event.sequence;
      if (event.text.rfind("event: range_end", 0) == 0) end = event.text;
    }
  }
  EXPECT_NE(end.find("\"status\":\"done\""), std::string::npos) << end;
  return host::ReadImageFile(dir / "range" / FrameFileName("frame", c.frame, c.extension));
}

// The built frei0r filter, loaded as hosts load it (dlopen by path, the
// frei0r functions by name) and driven as a host that knows the scene
// would drive it: an instance of the layer's size, each control set to the
// value that stands for the scene's (the frame rate the scene's, times in
// seconds), the frame's layer as RGBA, the frame's time.
class Frei0rFilter {
 public:
  Frei0rFilter() : filter_(ORBULET_FREI0R_FILTER_PATH) {
    EXPECT_TRUE(filter_.loaded()) << dlerror();
    if (filter_.loaded()) {
      EXPECT_EQ(Get<decltype(f0r_init)>("f0r_init")(), 1);
    }
  }
  ~Frei0rFilter() {
    if (filter_.loaded()) Get<decltype(f0r_deinit)>("f0r_deinit")();
  }
  Frei0rFilter(const Frei0rFilter&) = delete;
  Frei0rFilter& operator=(const Frei0rFilter&) = delete;
  bool loaded() const { return filter_.loaded(); }
  template <typename F>
  F* Get(const char* name) const {
    return filter_.Get<F>(name);
  }

 private:
  orbulet_frei0r::testing::LoadedFilter filter_;
};

inline host::OwnedWorld Frei0rFilterPicture(const SceneCase& c, const fs::path& dir) {
  host::EffectInstance effect(ORBULET_MODULE_PATH);
  const host::Scene scene = host::LoadScene(c.file, effect.definitions());
  effect.ApplyScene(scene);
  EXPECT_EQ(scene.render.depth, host::Depth::k8) << "a frei0r host renders 8-bit frames";
  EXPECT_EQ(scene.composition.NumLayers(), 1) << "a frei0r host has no lights";
  const Frei0rFilter filter;
  if (!filter.loaded()) return {};
  const host::OwnedWorld layer = host::LayerOfFrame(scene, c.frame);
  const A_long width = layer.width(), height = layer.height();
  f0r_instance_t instance = filter.Get<decltype(f0r_construct)>("f0r_construct")(
      static_cast<unsigned>(width), static_cast<unsigned>(height));
  EXPECT_NE(instance, nullptr);
  if (instance == nullptr) return {};
  const auto set = filter.Get<decltype(f0r_set_param_value)>("f0r_set_param_value");
  const std::vector<orbulet_frei0r::Control> controls =
      orbulet_frei0r::BuildControls(effect.definitions());
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const orbulet_frei0r::Control& control = controls[i];
    const int index = static_cast<int>(i);
    std::string text;
    if (control.kind == orbulet_frei0r::ControlKind::kFrameRate) {
      text = orbulet_frei0r::FrameRateText(scene.render.rate);
    } else if (control.kind == orbulet_frei0r::ControlKind::kTimeUnit) {
      text = "s";
    } else if (control.kind == orbulet_frei0r::ControlKind::kTimeOffset) {
      continue;
    } else {
      orbulet_frei0r::StoredValue value =
          orbulet_frei0r::StoredValueOf(control, effect.session().params(), width, height);
      if (auto* number = std::get_if<double>(&value)) {
        set(instance, number, index);
        continue;
      }
      if (auto* color = std::get_if<f0r_param_color_t>(&value)) {
        set(instance, color, index);
        continue;
      }
      text = std::get<std::string>(value);
    }
    const char* chars = text.c_str();
    set(instance, &chars, index);  // frei0r strings arrive as char**
  }
  const auto rows = host::MakeParallelFor(1);
  std::vector<std::uint32_t> in(static_cast<std::size_t>(width) * height), out(in.size());
  orbulet_frei0r::WriteRgba(host::ConvertDepth(layer, host::Depth::k8), in.data(), width, *rows);
  const double seconds =
      static_cast<double>(c.frame) * scene.render.rate.step / scene.render.rate.scale;
  filter.Get<decltype(f0r_update)>("f0r_update")(instance, seconds, in.data(), out.data());
  filter.Get<decltype(f0r_destruct)>("f0r_destruct")(instance);
  return AsRenderWritesIt(orbulet_frei0r::WorldFromRgba(out.data(), width, height, width, *rows),
                          scene, c, dir / "frei0r");
}

inline const ProgramRow kRenderingPrograms[] = {
    {"render layer: one frame of an effect instance", &EffectInstancePicture},
    {"render layer: frame loop into a buffer", &FrameLoopPicture},
    {"Windows test host (flat scene)", &WindowsTestHostPicture},
    {"panel: picture", &PanelPicture, true},
    {"panel: render to files", &PanelRange},
    {"frei0r filter: its entry points", &Frei0rFilterPicture, false, true},
};

// Every row's picture of the case against `orbulet render`'s file, pixel
// for pixel. The 8-bit rows are held to render's frame in the layer's
// encoding with straight alpha: its PNG, or for a float scene its float
// TIFF (an EXR holds linear light, premultiplied).
inline void ExpectEveryProgramRendersAsRender(const SceneCase& c, const fs::path& dir,
                                              const std::vector<ProgramRow>& rows) {
  fs::create_directories(dir / "render");
  const host::OwnedWorld written = RenderCommandPicture(c, dir / "render");
  const host::OwnedWorld written8 = host::ConvertDepth(
      c.extension == ".exr" ? RenderCommandPicture(c, dir / "render", ".tif") : written.Clone(),
      host::Depth::k8);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].frei0r && !c.frei0r) continue;
    SCOPED_TRACE(rows[i].program);
    const fs::path row_dir = dir / ("row" + std::to_string(i));
    fs::create_directories(row_dir);
    const host::OwnedWorld picture = rows[i].picture(c, row_dir);
    const host::OwnedWorld& reference = rows[i].eight_bits ? written8 : written;
    ASSERT_EQ(picture.width(), reference.width());
    ASSERT_EQ(picture.height(), reference.height());
    ASSERT_EQ(picture.depth(), reference.depth());
    long differing = 0;
    for (A_long y = 0; y < reference.height(); ++y) {
      for (A_long x = 0; x < reference.width(); ++x) {
        const PF_PixelFloat a = picture.ReadAsFloat(x, y);
        const PF_PixelFloat b = reference.ReadAsFloat(x, y);
        if (a.alpha != b.alpha || a.red != b.red || a.green != b.green || a.blue != b.blue) {
          ++differing;
        }
      }
    }
    EXPECT_EQ(differing, 0) << "pixels that differ from orbulet render's";
  }
}

// A solid-colour PNG, for the layers of image sequences.
inline void WriteSolidPng(const fs::path& file, A_long width, A_long height, PF_Pixel8 color) {
  host::OwnedWorld layer = host::OwnedWorld::Make(width, height, host::Depth::k8);
  for (A_long y = 0; y < height; ++y) {
    for (A_long x = 0; x < width; ++x) layer.Pixel8(x, y) = color;
  }
  host::WriteFrameFile(file, layer);
}

inline fs::path WriteText(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
  return file;
}

// An image sequence whose frames 0-3 are red and 4-6 blue, and its scene
// `sequence.json`: frame 5 shows blue only when each frame's own picture
// reaches the effect.
inline void WriteSequenceScene(const fs::path& dir) {
  for (int frame = 0; frame <= 6; ++frame) {
    char name[32];
    std::snprintf(name, sizeof name, "seq.%04d.png", frame);
    WriteSolidPng(dir / name, 96, 54, frame < 4 ? PF_Pixel8{255, 230, 30, 20}
                                                : PF_Pixel8{255, 20, 40, 230});
  }
  WriteText(dir / "sequence.json", R"({
    "input": "seq.####.png",
    "params": {"Producer": [48, 27], "Radius X": 3, "Radius Y": 3, "Birth Rate": 3},
    "render": {"depth": 8}})");
}

}  // namespace program_rows
