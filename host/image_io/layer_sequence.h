// Input layers that change from frame to frame: an image sequence named by
// a frame pattern ("in.####.png", frame n read from in.0007.png for n = 7)
// or a video file, read through ffmpeg (frame n takes the picture shown at
// the frame's start time, computed in whole numbers from both rates, so a
// 25 fps clip in a 30 fps scene gives frames 0, 1, 7 its pictures 0, 0, 5).
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/core/session/owned_world.h"
#include "host/core/session/render_settings.h"

namespace host {

// Where the input sits in the scene's time, and what frames outside it show.
struct InputTiming {
  // The scene frame that shows the input's first picture. Unset: a
  // sequence keeps its own numbers (frame n reads the file numbered n), a
  // video starts at frame 0.
  std::optional<long long> first_frame;
  // Before the first picture or after the last: refuse the frame (naming
  // the file or the clip's end), hold the first or the last picture, or show
  // a transparent layer.
  enum class Outside { kRefuse, kHold, kTransparent };
  Outside outside = Outside::kRefuse;
};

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
std::shared_ptr<const LayerSequence> OpenLayerSequence(const std::filesystem::path& name,
                                                       const InputTiming& timing = {});

}  // namespace host
