#include "picture_png.h"

#include <string>

#include "standalone/core/host/pixel_convert.h"
#include "standalone/image_io/image_file.h"
#include "standalone/image_io/image_format.h"

namespace preview {
namespace {

// Interactive renders favour speed over size: the picture travels over
// loopback. Level 1 decodes to the same pixels as any other.
// Made as a string and moved in: GCC 12 sees a false overlap in assigning
// a short literal to a string under the sanitizers.
std::string ZlibLevel() { return "1"; }

}  // namespace

std::vector<unsigned char> EncodePicturePng(const standalone::OwnedWorld& frame) {
  const standalone::ImageFormat& png = *standalone::FormatOfPath("picture.png");
  standalone::FrameFileOptions options;
  options.compression = ZlibLevel();
  if (frame.depth() == standalone::Depth::k8) {
    return standalone::EncodeFrame(frame, png, options, "picture.png");
  }
  return standalone::EncodeFrame(standalone::ConvertDepth(frame, standalone::Depth::k8), png,
                                 options, "picture.png");
}

}  // namespace preview
