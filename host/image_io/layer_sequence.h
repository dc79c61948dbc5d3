// Input layers that change from frame to frame: an image sequence named by
// a frame pattern ("in.####.png", frame n read from in.0007.png for n = 7)
// or a video file, read through ffmpeg (frame n is the picture shown at the
// frame's start time, so a video of the scene's rate maps frame to frame).
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/core/session/owned_world.h"
#include "host/core/session/render_settings.h"

namespace host {

class LayerSequence {
 public:
  virtual ~LayerSequence() = default;

  // The layer of `frame` at `rate`. Throws ImageFileError naming the file
  // (and the frame) when it is missing or unreadable, or its size differs
  // from the first layer's.
  virtual OwnedWorld Frame(int frame, const FrameRate& rate) const = 0;

  // The frames of `frames` whose layer Frame() would refuse, each with the
  // reason, in the list's order; found without decoding every picture (an
  // image's header, the one frame where a video ends).
  virtual std::vector<std::pair<int, std::string>> MissingFrames(const std::vector<int>& frames,
                                                                 const FrameRate& rate) const = 0;

  // The file `frame`'s layer is read from: a sequence's picture, the video.
  virtual std::filesystem::path FileOf(int frame) const = 0;

  // The sequence's first layer: it sets the scene's size.
  virtual const OwnedWorld& First() const = 0;
};

// Video files are told by their extension (.mp4, .mov, .mkv, .avi, .webm,
// .m4v, .mpg, .gif).
bool IsVideoFileName(const std::filesystem::path& path);

// A sequence for a name holding a frame number ('#' or %d) or naming a
// video file; null for any other name. Throws ImageFileError when no file
// of the pattern exists, or the video cannot be read (ffmpeg missing
// included).
std::shared_ptr<const LayerSequence> OpenLayerSequence(const std::filesystem::path& name);

}  // namespace host
