#include "picture_png.h"

#include <OpenImageIO/filesystem.h>
#include <OpenImageIO/imageio.h>

#include <cstdint>
#include <stdexcept>

#include "standalone/core/host/pixel_convert.h"

namespace preview {
namespace {

namespace OIIO = OIIO_NAMESPACE;

// Interactive renders favour speed over size: level 1 is several times
// faster than zlib's default and the picture travels over loopback.
constexpr int kCompressionLevel = 1;

}  // namespace

std::vector<unsigned char> EncodePicturePng(const standalone::OwnedWorld& frame) {
  const standalone::OwnedWorld converted = frame.depth() == standalone::Depth::k8
                                               ? standalone::OwnedWorld()
                                               : standalone::ConvertDepth(frame, standalone::Depth::k8);
  const standalone::OwnedWorld& eight = frame.depth() == standalone::Depth::k8 ? frame : converted;
  const A_long width = eight.width();
  const A_long height = eight.height();
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
  for (A_long y = 0; y < height; ++y) {
    for (A_long x = 0; x < width; ++x) {
      const PF_Pixel8& pixel = eight.Pixel8(x, y);
      std::uint8_t* out = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
      out[0] = pixel.red;
      out[1] = pixel.green;
      out[2] = pixel.blue;
      out[3] = pixel.alpha;
    }
  }

  std::vector<unsigned char> png;
  OIIO::Filesystem::IOVecOutput proxy(png);
  std::unique_ptr<OIIO::ImageOutput> output = OIIO::ImageOutput::create("picture.png", &proxy);
  if (!output) {
    throw std::runtime_error("no PNG writer: " + OIIO::geterror());
  }
  OIIO::ImageSpec spec(width, height, 4, OIIO::TypeDesc::UINT8);
  spec.attribute("oiio:UnassociatedAlpha", 1);
  spec.attribute("png:compressionLevel", kCompressionLevel);
  if (!output->open("picture.png", spec) ||
      !output->write_image(OIIO::TypeDesc::UINT8, rgba.data()) || !output->close()) {
    throw std::runtime_error("cannot encode the picture: " + output->geterror());
  }
  return png;
}

}  // namespace preview
