#include "host/render/ready_buffers.h"

#include <cstddef>

namespace host {
namespace {

// One write per ordinary page faults the block in (a huge page takes the
// first write of its 2 MiB). The contents are no promise: whoever takes a
// pool block sets every byte it reads.
void TouchPages(OwnedWorld& world) {
  constexpr std::size_t kPage = 4096;
  auto* bytes = static_cast<volatile unsigned char*>(world.world()->data);
  const std::size_t size =
      static_cast<std::size_t>(world.rowbytes()) * static_cast<std::size_t>(world.height());
  for (std::size_t offset = 0; offset < size; offset += kPage) bytes[offset] = 0;
}

}  // namespace

std::vector<OwnedWorld> ReadyFrameBuffers(Session& session, const RenderSettings& settings) {
  const OwnedWorld& layer = session.input_layer();
  const A_long width = DownsampledSize(layer.width(), settings.downsample_x);
  const A_long height = DownsampledSize(layer.height(), settings.downsample_y);
  std::vector<OwnedWorld> buffers;
  if (settings.region) return buffers;
  for (const Depth depth : {settings.depth, Depth::k8}) {
    buffers.push_back(
        OwnedWorld::Make(width, height, depth, InitialPixels::kUnset, session.buffers()));
    TouchPages(buffers.back());
  }
  return buffers;
}

}  // namespace host
