#include "render_command.h"

#include <chrono>
#include <filesystem>
#include <sstream>
#include <vector>

#include "effect_host.h"
#include "frame_pattern.h"
#include "standalone/core/host/field_world.h"
#include "standalone/image_io/image_file.h"
#include "standalone/scene/scene.h"
#include "timing_report.h"

namespace cli {
namespace {

namespace fs = std::filesystem;
using standalone::Depth;
using standalone::ImageFileType;

void CheckFrameType(const FramePattern& pattern, int frame, Depth depth) {
  const fs::path file = pattern.Format(frame);
  const std::optional<ImageFileType> type = standalone::ImageFileTypeOf(file);
  if (!type || !standalone::CanWriteFrame(*type, depth)) {
    throw CommandError("--out " + file.string() + ": a render of render.depth " +
                       std::to_string(standalone::BitDepthOf(depth)) + " is written as " +
                       (depth == Depth::kFloat ? ".exr" : ".png"));
  }
}

void CheckFieldType(const FramePattern& pattern, int frame) {
  const fs::path file = pattern.Format(frame);
  const std::optional<ImageFileType> type = standalone::ImageFileTypeOf(file);
  if (type != ImageFileType::kExr && type != ImageFileType::kPfm) {
    throw CommandError("--dump-field " + file.string() + ": fields are written as .exr or .pfm");
  }
}

void CreateParentDirectory(const fs::path& file) {
  const fs::path parent = file.parent_path();
  if (!parent.empty()) {
    std::error_code error;
    fs::create_directories(parent, error);
    if (error) {
      throw CommandError("cannot create " + parent.string() + ": " + error.message());
    }
  }
}

FrameRange ParseFrames(const std::string& text) {
  try {
    return FrameRange::Parse(text);
  } catch (const std::invalid_argument& error) {
    throw CommandError(std::string("--frames: ") + error.what());
  }
}

FramePattern ParsePattern(const std::string& option, const std::string& text) {
  try {
    return FramePattern::Parse(text);
  } catch (const std::invalid_argument& error) {
    throw CommandError(option + ": " + error.what());
  }
}

}  // namespace

PF_LRect ParseRegion(const std::string& text, A_long layer_width, A_long layer_height) {
  std::vector<long long> values;
  std::istringstream stream(text);
  std::string part;
  while (std::getline(stream, part, ',')) {
    std::size_t used = 0;
    try {
      values.push_back(std::stoll(part, &used));
    } catch (const std::exception&) {
      used = 0;
    }
    if (used == 0 || used != part.size()) {
      values.clear();
      break;
    }
  }
  if (values.size() != 4 || text.back() == ',') {
    throw CommandError("--region " + text + ": expected x0,y0,x1,y1 in whole layer pixels");
  }
  if (values[0] < 0 || values[1] < 0 || values[2] > layer_width || values[3] > layer_height ||
      values[0] >= values[2] || values[1] >= values[3]) {
    throw CommandError("--region " + text + ": expected 0 <= x0 < x1 <= " +
                       std::to_string(layer_width) + " and 0 <= y0 < y1 <= " +
                       std::to_string(layer_height) + " (right and bottom exclusive)");
  }
  return {static_cast<A_long>(values[0]), static_cast<A_long>(values[1]),
          static_cast<A_long>(values[2]), static_cast<A_long>(values[3])};
}

int RunRender(const std::string& module_path, const RenderOptions& options, std::ostream& out,
              std::ostream& err) {
  const FrameRange frames = ParseFrames(options.frames);
  const FramePattern out_pattern = ParsePattern("--out", options.out);
  std::optional<FramePattern> field_pattern;
  if (options.dump_field) {
    field_pattern = ParsePattern("--dump-field", *options.dump_field);
    CheckFieldType(*field_pattern, frames.first);
  }
  if (options.path != "smart" && options.path != "plain") {
    throw CommandError("--path " + options.path + ": expected smart or plain");
  }
  if (options.region && options.path != "smart") {
    throw CommandError("--region: only the smart path renders a region; drop --path plain");
  }

  EffectHost host(module_path);
  standalone::Scene scene = LoadScene(options.scene, host.definitions());
  for (const std::string& warning : scene.warnings) {
    err << "warning: " << warning << "\n";
  }
  standalone::RenderSettings settings = scene.render;
  settings.path = options.path == "plain" ? standalone::RenderPath::kPlain
                                          : standalone::RenderPath::kSmart;
  if (options.region) {
    settings.region = ParseRegion(*options.region, scene.layer.width(), scene.layer.height());
  }
  CheckFrameType(out_pattern, frames.first, settings.depth);

  standalone::Session& session = host.session();
  ApplyScene(scene, session);
  if (options.threads > 0) {
    session.SetParallelFor(options.make_runner(options.threads));
  }

  TimingReport timing;
  for (int frame = frames.first; frame <= frames.last; ++frame) {
    const auto start = std::chrono::steady_clock::now();
    const standalone::FrameResult result =
        session.RenderFrame(standalone::TimeOfFrame(frame, settings.rate), settings);
    const auto end = std::chrono::steady_clock::now();
    if (result.error != PF_Err_NONE) {
      throw CommandError("frame " + std::to_string(frame) + ": the module returned error " +
                         std::to_string(result.error));
    }
    const double ms = std::chrono::duration<double, std::milli>(end - start).count();
    timing.Add(ms);

    const fs::path file = out_pattern.Format(frame);
    CreateParentDirectory(file);
    standalone::WriteFrameFile(file, result.frame);
    out << "frame " << frame << ": " << file.string();
    if (field_pattern) {
      const fs::path field_file = field_pattern->Format(frame);
      if (const standalone::OwnedWorld* field = standalone::FieldWorldOf(result)) {
        CreateParentDirectory(field_file);
        standalone::WriteFieldFile(field_file, standalone::ReadField(*field));
        out << ", field " << field_file.string();
      } else {
        err << "warning: frame " << frame << " made no field buffer; " << field_file.string()
            << " not written\n";
      }
    }
    char time_text[32];
    std::snprintf(time_text, sizeof time_text, " (%.1f ms)", ms);
    out << time_text << "\n";
  }
  out << "rendered " << timing.Summary() << "\n";
  return 0;
}

}  // namespace cli
