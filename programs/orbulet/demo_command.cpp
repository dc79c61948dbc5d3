#include "demo_command.h"

#include <chrono>
#include <cstdio>
#include <vector>

#include "demo_contact_sheet.h"
#include "demo_scene.h"
#include "demo_video.h"
#include "effect_host.h"
#include "standalone/image_io/image_file.h"
#include "standalone/scene/scene.h"

namespace cli {
namespace {

namespace fs = std::filesystem;

constexpr int kSheetEvery = 6;  // 15 frames of the 90
constexpr int kSheetColumns = 5;
constexpr int kSheetCellWidth = 240;

fs::path FrameFile(const fs::path& folder, int frame) {
  char name[32];
  std::snprintf(name, sizeof name, "frame_%04d.png", frame);
  return folder / name;
}

}  // namespace

int RunDemo(const std::string& module_path, const fs::path& folder, std::ostream& out,
            std::ostream& err, int frames) {
  EffectHost host(module_path);
  standalone::Scene scene =
      standalone::ParseScene(DemoSceneDocument(), fs::current_path(), host.definitions());
  scene.layer = DemoLayer();
  for (const std::string& warning : scene.warnings) {
    err << "warning: demo scene: " << warning << "\n";
  }
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) {
    throw CommandError("cannot create " + folder.string() + ": " + error.message());
  }
  standalone::Session& session = host.session();
  ApplyScene(scene, session);

  out << "Rendering the built-in demo: " << frames << " frames, " << kDemoWidth << "x"
      << kDemoHeight << ", 30 fps\n";
  std::vector<SheetFrame> sheet;
  const auto start = std::chrono::steady_clock::now();
  for (int frame = 0; frame < frames; ++frame) {
    const standalone::FrameResult result =
        session.RenderFrame(standalone::TimeOfFrame(frame, scene.render.rate), scene.render);
    if (result.error != PF_Err_NONE) {
      throw CommandError("demo frame " + std::to_string(frame) + ": the module returned error " +
                         std::to_string(result.error));
    }
    const fs::path file = FrameFile(folder, frame);
    try {
      standalone::WriteFrameFile(file, result.frame);
    } catch (const standalone::ImageFileError& write_error) {
      throw CommandError(write_error.what());
    }
    if (frame % kSheetEvery == 0) {
      sheet.push_back({frame, file});
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  char timing[64];
  std::snprintf(timing, sizeof timing, " (%.1f s)", seconds);
  out << "frames:        " << FrameFile(folder, 0).string() << " to "
      << FrameFile(folder, frames - 1).string() << timing << "\n";

  const fs::path sheet_file = folder / "contact_sheet.png";
  WriteContactSheet(sheet, kSheetColumns, kSheetCellWidth, sheet_file);
  out << "contact sheet: " << sheet_file.string() << "\n";

  const fs::path video = folder / "demo.mp4";
  if (const std::optional<fs::path> ffmpeg = FindFfmpeg()) {
    EncodeVideo(*ffmpeg, (folder / "frame_%04d.png").string(), 30, kDemoWidth, kDemoHeight, video);
    out << "video:         " << video.string() << "\n";
  } else {
    out << "video:         not made: ffmpeg is not installed (apt-get install ffmpeg)\n";
  }
  return 0;
}

}  // namespace cli
