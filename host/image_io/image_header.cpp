#include "host/image_io/image_header.h"

#include <OpenImageIO/imageio.h>

#include "host/image_io/file_depth.h"
#include "host/image_io/image_file.h"

namespace host {

ImageHeader ReadImageHeader(const std::filesystem::path& path) {
  auto input = OIIO_NAMESPACE::ImageInput::open(path.string());
  if (!input) {
    throw ImageFileError("cannot read image " + path.string() + ": " +
                         OIIO_NAMESPACE::geterror());
  }
  const OIIO_NAMESPACE::ImageSpec& declared = input->spec();
  return {declared.width, declared.height, DepthForFileFormat(declared.format)};
}

}  // namespace host
