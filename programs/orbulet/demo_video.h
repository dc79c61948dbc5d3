// Frames to an MP4 through ffmpeg, when ffmpeg is installed.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace cli {

// The ffmpeg found on PATH, if any.
std::optional<std::filesystem::path> FindFfmpeg();

// Encodes `pattern` (printf-style, e.g. dir/frame_%04d.png, straight alpha)
// at `fps` over dark grey into `video` (H.264, yuv420p, which every player
// shows). ffmpeg is started with an argument list, never through a shell.
// Throws CommandError with ffmpeg's exit status when it fails.
void EncodeVideo(const std::filesystem::path& ffmpeg, const std::string& pattern, int fps,
                 int width, int height, const std::filesystem::path& video);

}  // namespace cli
