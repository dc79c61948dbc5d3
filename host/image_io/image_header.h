// What an image file's header declares, read without its pixels, so that a
// caller can refuse a size before allocating for it.
#pragma once

#include <filesystem>

#include "host/core/session/owned_world.h"

namespace host {

struct ImageHeader {
  long long width = 0;
  long long height = 0;
  Depth depth = Depth::k8;  // the world depth ReadImageFile gives the file
};

// Throws ImageFileError naming the file when it is no image the host reads.
ImageHeader ReadImageHeader(const std::filesystem::path& path);

}  // namespace host
