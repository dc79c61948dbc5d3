#include "programs/orbulet/preview/picture_png.h"

#include "host/core/session/pixel_convert.h"
#include "host/image_io/image_file.h"
#include "host/image_io/image_format.h"

namespace preview {

// Interactive renders favour speed over size: the picture travels over
// loopback. The format's default compression, the fast deflate, is the
// quickest to encode and decodes to the same pixels as any other.
std::vector<unsigned char> EncodePicturePng(const host::OwnedWorld& frame) {
  const host::ImageFormat& png = *host::FormatOfPath("picture.png");
  const host::FrameFileOptions options;
  if (frame.depth() == host::Depth::k8) {
    return host::EncodeFrame(frame, png, options, "picture.png");
  }
  return host::EncodeFrame(host::ConvertDepth(frame, host::Depth::k8), png,
                                 options, "picture.png");
}

}  // namespace preview
