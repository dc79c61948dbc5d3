// Frames a rerun need not render again: their files are in place. Only a
// file that decodes whole counts; one cut short by a full disk or a killed
// writer on a file system without atomic renames is rendered again.
#pragma once

#include <filesystem>

namespace cli {

// Whether `file` exists and every pixel of it reads.
bool FileDecodesWhole(const std::filesystem::path& file);

}  // namespace cli
