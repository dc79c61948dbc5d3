#include "picture_png.h"

#include "standalone/core/host/pixel_convert.h"
#include "standalone/image_io/image_file.h"
#include "standalone/image_io/image_format.h"

namespace preview {
namespace {

// Interactive renders favour speed over size: the picture travels over
// loopback. Level 1 decodes to the same pixels as any other.
constexpr const char* kZlibLevel = "1";

}  // namespace

std::vector<unsigned char> EncodePicturePng(const standalone::OwnedWorld& frame) {
  const standalone::ImageFormat& png = *standalone::FormatOfPath("picture.png");
  standalone::FrameFileOptions options;
  options.compression = kZlibLevel;
  if (frame.depth() == standalone::Depth::k8) {
    return standalone::EncodeFrame(frame, png, options, "picture.png");
  }
  return standalone::EncodeFrame(standalone::ConvertDepth(frame, standalone::Depth::k8), png,
                                 options, "picture.png");
}

}  // namespace preview
