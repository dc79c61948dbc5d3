// `orbulet check SCENE --frames LIST [--out PATTERN]`: whether each frame of
// a list can render, found before any frame renders: its input picture is
// there (a sequence's file with the first file's size, a video long enough)
// and its file can be written (a format that holds the render's depth, a
// folder this process may write in, no input under its name). A farm checks a whole job with it
// before sending it out, instead of learning at frame 57 that in.0057.png
// is missing.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/image_io/frame_pattern.h"
#include "host/scene/scene.h"

namespace cli {

struct FrameCheck {
  int frame = 0;
  std::string file;                   // the frame's output, when a pattern was given
  std::vector<std::string> problems;  // empty: the frame can render
};

// One entry per frame of `frames`, in their order. An output is refused
// where it would land on an input: the scene file or a frame's input file.
std::vector<FrameCheck> CheckFrames(const host::Scene& scene,
                                    const std::filesystem::path& scene_file,
                                    const std::vector<int>& frames,
                                    const std::optional<host::FramePattern>& out);

}  // namespace cli
