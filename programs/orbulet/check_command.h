// `orbulet check SCENE [--set ...] [--size WxH] [--frames LIST [--out
// PATTERN]]`: reads a scene the way render does and lists every problem and
// warning at once, each with the file and the key; with --frames, lists each
// frame with its file or what keeps it from rendering (see frame_check.h).
// Exits non-zero when any problem would refuse the scene or any frame.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "host/scene/scene_edits.h"

namespace cli {

struct CheckOptions {
  std::string scene;
  host::SceneEdits edits;
  std::optional<std::string> frames;  // a frame list: check each frame
  std::optional<std::string> out;     // with frames: the output pattern
};

int RunCheck(const std::string& module_path, const CheckOptions& options, std::ostream& out,
             std::ostream& err);

}  // namespace cli
