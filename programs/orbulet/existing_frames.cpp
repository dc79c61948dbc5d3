/*
 * Tests a frame file by decoding it in full and discarding the pixels; a missing file or failed
 * decode gives false.
 */
#include "programs/orbulet/existing_frames.h"

#include <system_error>

#include "host/image_io/image_file.h"

namespace cli {

bool FileDecodesWhole(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return false;
  try {
    host::ReadImageFile(file);
    return true;
  } catch (const host::ImageFileError&) {
    return false;
  }
}

}  // namespace cli
