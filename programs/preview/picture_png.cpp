#include "picture_png.h"

#include "standalone/core/host/pixel_convert.h"
#include "standalone/image_io/image_file.h"
#include "standalone/image_io/image_format.h"

namespace preview {

// Interactive renders favour speed over size: the picture travels over
// loopback. The format's default compression, the fast deflate, is the
// quickest to encode and decodes to the same pixels as any other.
std::vector<unsigned char> EncodePicturePng(const standalone::OwnedWorld& frame) {
  const standalone::ImageFormat& png = *standalone::FormatOfPath("picture.png");
  const standalone::FrameFileOptions options;
  if (frame.depth() == standalone::Depth::k8) {
    return standalone::EncodeFrame(frame, png, options, "picture.png");
  }
  return standalone::EncodeFrame(standalone::ConvertDepth(frame, standalone::Depth::k8), png,
                                 options, "picture.png");
}

}  // namespace preview
