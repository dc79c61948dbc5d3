// PNG files read with libpng, without the image library: the format of
// most input layers, read the way the image library reads it (palettes
// expanded to RGB, a transparent colour to an alpha channel, grey below 8
// bits scaled to 8, 16-bit values in native order, no gamma applied and
// alpha never multiplied into colour), so that a layer's pixels do not
// depend on which of the two read it.
#pragma once

#include <filesystem>

#include "host/image_io/image_header.h"
#include "host/image_io/image_library.h"

namespace host {

// Whether the file starts with the PNG signature (false when unreadable).
bool IsPngFile(const std::filesystem::path& path);

// Throw ImageFileError naming the file when it is no PNG file libpng reads.
ImageHeader ReadPngHeader(const std::filesystem::path& path);
DecodedImage ReadPngFile(const std::filesystem::path& path);

}  // namespace host
