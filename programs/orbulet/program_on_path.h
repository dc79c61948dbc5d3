// Whether an optional program such as ffmpeg is installed, to offer what it
// makes only where it can.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace cli {

// The first executable file `name` in the folders of PATH.
std::optional<std::filesystem::path> FindOnPath(std::string_view name);

}  // namespace cli
