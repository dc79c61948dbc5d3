#include "programs/orbulet/flat_command.h"

#include <filesystem>
#include <vector>

#include "host/render/effect_instance.h"
#include "programs/orbulet/command_error.h"
#include "programs/orbulet/frame_list.h"
#include "host/scene/flat_scene_writer.h"
#include "host/scene/scene.h"

namespace cli {

int RunFlat(const std::string& module_path, const FlatOptions& options, std::ostream& out,
            std::ostream& err) {
  std::vector<A_long> frames;
  try {
    const FrameList list = FrameList::Parse(options.frames);
    frames.assign(list.frames().begin(), list.frames().end());
  } catch (const std::invalid_argument& error) {
    throw CommandError(std::string("--frames: ") + error.what());
  }

  // The module's own parameter names resolve the scene's parameters.
  host::EffectInstance host(module_path);
  host::Scene scene = host::LoadScene(options.scene, host.definitions());
  for (const std::string& warning : scene.warnings) err << "warning: " << warning << "\n";
  // The flat form holds one layer: a scene whose input changes per frame is
  // written with the one frame's own layer, so that the frame renders as
  // `orbulet render` renders it.
  if (scene.layer_of_frame) {
    if (frames.size() != 1) {
      throw CommandError("--frames " + options.frames +
                         ": the scene's input changes per frame and a flat scene holds one "
                         "layer; write one flat scene per frame");
    }
    scene.layer = host::LayerOfFrame(scene, frames.front());
  }
  const std::string name = std::filesystem::path(options.scene).stem().string();
  host::WriteFlatScene(scene, frames, options.out, name);
  out << "wrote " << (std::filesystem::path(options.out) / name).string() << ".flat with "
      << frames.size() << " frame" << (frames.size() == 1 ? "" : "s") << "\n";
  return 0;
}

}  // namespace cli
