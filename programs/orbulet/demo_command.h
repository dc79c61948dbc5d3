// `orbulet demo` (and `orbulet` alone): renders the built-in scene
// (demo_scene.h) with no files needed, into a folder: PNG frames, a contact
// sheet and, where ffmpeg is installed, an MP4; prints where each went.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>

#include "programs/orbulet/demo_scene.h"

namespace cli {

inline constexpr const char* kDemoFolder = "orbulet-demo";

// `frames` below kDemoFrames renders only the demo's first frames (for tests).
int RunDemo(const std::string& module_path, const std::filesystem::path& folder,
            std::ostream& out, std::ostream& err, int frames = kDemoFrames);

}  // namespace cli
