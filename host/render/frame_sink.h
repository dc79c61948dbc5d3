// Where a frame loop's frames go. The loop renders each frame of its plan
// once, composes it over the plan's background when there is one, and hands
// the picture to every sink of the plan in turn; a sink writes files,
// collects tiles, feeds an encoder or passes the frame on to its caller.
// To add an output, implement this and add the sink to a plan.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/core/session/owned_world.h"
#include "host/core/session/render_settings.h"
#include "host/core/session/session.h"
#include "host/files/output_collisions.h"
#include "host/render/timing_report.h"

namespace host {

// What every frame of a loop shares, known before the first.
struct FrameShape {
  A_long width = 0;   // downsampled, as the frames come
  A_long height = 0;
  Depth depth = Depth::k8;
  FrameRate rate;
  std::size_t frame_count = 0;  // in the plan's frame list
  int jobs = 1;                 // frames in flight at most
};

// One rendered frame as the sinks see it.
struct RenderedFrame {
  std::size_t index = 0;  // in the plan's frame list
  int frame = 0;          // the frame's number
  const OwnedWorld& picture;  // over the plan's background when it has one
  const FrameResult& result;  // the module's answer: the field buffer, the log
};

// What the loop tells its observer once a frame, or a sink's whole, is in
// place: a frame's (with its field's when one was written), the contact
// sheet or the video.
struct WrittenFile {
  std::string line;  // for people: the file names and the frame's timings
  int frame = -1;    // -1 for the contact sheet and the video
  std::filesystem::path file;
  std::optional<std::filesystem::path> field;
  FrameTiming timing;  // a frame's
};

// What a sink holds, for the render's memory budget drawn up before the
// first frame: once for the render (a sheet of tiles), and for each frame
// in flight while the sink has it (its encoding, frames waiting in order).
struct SinkMemory {
  std::uint64_t whole = 0;
  std::uint64_t per_frame = 0;
  bool image_library = false;  // its files go through the image library
};

class FrameSink {
 public:
  virtual ~FrameSink() = default;
  // What the sink will hold for frames of this shape. A sink that keeps
  // nothing beyond the picture it is handed (a callback, a caller's buffer
  // already allocated) holds nothing.
  virtual SinkMemory Memory(const FrameShape& shape) const {
    (void)shape;
    return {};
  }
  // The files the sink will write for these frames, each named for people
  // ("frame 7", "the contact sheet"), before the first frame: the loop
  // refuses a render where one would replace an input or another output.
  // A sink that writes no file names none.
  virtual std::vector<PlannedFile> Files(const std::vector<int>& frames) const {
    (void)frames;
    return {};
  }
  // Before the first frame, on the loop's thread. Throwing refuses the
  // render before any frame is made.
  virtual void Start(const FrameShape& shape) { (void)shape; }
  // A frame, from the loop's workers, several at once. A sink that writes
  // the frame's files names them in `written` and adds them to its line
  // (which starts as "frame 3"). Throwing ends the render with the message.
  virtual void Take(const RenderedFrame& frame, WrittenFile& written) = 0;
  // After every frame was taken, on the loop's thread: completes what the
  // sink makes of all of them, and tells what it wrote when it wrote a file.
  virtual std::optional<WrittenFile> Finish() { return std::nullopt; }
  // The render ends without all its frames (a failure, a stop): from any
  // thread, maybe more than once; a Take waiting on later frames returns.
  virtual void Abandon() {}
  // Last, on the loop's thread, whether the render finished or not: lets go
  // of what the sink holds (an unfinished file is removed).
  virtual void Close() {}
};

}  // namespace host
