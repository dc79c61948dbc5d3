// Rendered frames as files that need no image library on either side:
// 8- and 16-bit frames as one PAM file (red, green, blue, alpha; maximum 255
// or 32768, the world's own values), float frames as two PFM files, the
// colour and the alpha, each float exactly as the world holds it.
#pragma once

#include <filesystem>
#include <stdexcept>

#include "host/core/session/owned_world.h"

namespace test_host {

class FrameFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The file the frame is written to for `base` (a path without extension):
// base.pam, or base.pfm (with base_alpha.pfm beside it) for float.
std::filesystem::path FrameFilePath(const std::filesystem::path& base, host::Depth depth);

// Writes the frame; returns the path of its (first) file. Throws
// FrameFileError when a file cannot be written.
std::filesystem::path WriteFrame(const std::filesystem::path& base, const host::OwnedWorld& frame);

// Reads what WriteFrame wrote for a frame of this depth. Throws
// FrameFileError for a missing or malformed file.
host::OwnedWorld ReadFrame(const std::filesystem::path& base, host::Depth depth);

}  // namespace test_host
