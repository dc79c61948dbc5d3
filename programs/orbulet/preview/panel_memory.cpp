#include "programs/orbulet/preview/panel_memory.h"

#include "host/image_io/image_file.h"

namespace preview {

std::string PanelMemoryProblem(const host::LayerShape& layer, const host::RenderSettings& settings,
                               bool layer_made, const std::vector<host::MemoryLimit>& limits) {
  host::PlanMemory memory = host::EstimateInstanceMemory(layer, settings);
  const host::RenderMemory full =
      host::RenderMemoryOf(layer.width, layer.height, layer.depth, settings);
  // Drafts at a half, a third ... a sixteenth of the size each keep a form
  // of their own: together less than one more at full size.
  memory.once += full.prepared;
  if (!layer_made) memory.once += host::ImageDecodeBytes({layer.width, layer.height, layer.depth});
  // The picture: the frame at 8 bits, then its PNG.
  const A_long width = host::DownsampledSize(layer.width, settings.downsample_x);
  const A_long height = host::DownsampledSize(layer.height, settings.downsample_y);
  memory.per_job += host::OwnedWorld::BytesFor(width, height, host::Depth::k8) +
                    host::FrameEncodeBytes(width, height, host::Depth::k8,
                                           *host::FormatOfPath("picture.png"));
  // The panel's threads run already: their stacks are mapped.
  const host::MemoryFit fit = host::FitJobs(memory, 1, 0, limits);
  if (fit.jobs == 1) return {};
  return std::to_string(layer.width) + " x " + std::to_string(layer.height) +
         " pixels: the panel cannot hold the scene: " + fit.problem;
}

}  // namespace preview
