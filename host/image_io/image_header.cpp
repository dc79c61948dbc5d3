/*
 * Reads PNG headers with the host's own code, so only other files need the image library.
 */
#include "host/image_io/image_header.h"

#include "host/image_io/image_library.h"
#include "host/image_io/png_file.h"

namespace host {

ImageHeader ReadImageHeader(const std::filesystem::path& path) {
  return IsPngFile(path) ? ReadPngHeader(path) : TheImageLibrary().read_header(path);
}

}  // namespace host
