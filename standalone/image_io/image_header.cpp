/*
 * Reports an image's size and the depth its world would have, from the file's spec alone, without
 * reading pixels.
 */
#include "standalone/image_io/image_header.h"

#include <OpenImageIO/imageio.h>

#include "standalone/image_io/image_file.h"

namespace standalone {

ImageHeader ReadImageHeader(const std::filesystem::path& path) {
  auto input = OIIO_NAMESPACE::ImageInput::open(path.string());
  if (!input) {
    throw ImageFileError("cannot read image " + path.string() + ": " +
                         OIIO_NAMESPACE::geterror());
  }
  const OIIO_NAMESPACE::ImageSpec& spec = input->spec();
  ImageHeader header;
  header.width = spec.width;
  header.height = spec.height;
  // Keep this choice in step with DepthForFileFormat in image_file.cpp, or the depth reported here
  // would differ from the world that ReadImageFile returns.
  if (spec.format.basetype == OIIO_NAMESPACE::TypeDesc::UINT8 ||
      spec.format.basetype == OIIO_NAMESPACE::TypeDesc::INT8) {
    header.depth = Depth::k8;
  } else if (spec.format.is_floating_point()) {
    header.depth = Depth::kFloat;
  } else {
    header.depth = Depth::k16;
  }
  return header;
}

}  // namespace standalone
