// `--video FILE`: the frames encoded into one video by ffmpeg, in the order
// of the frame list whatever order they finish in. Frames go to ffmpeg's
// input as raw 8-bit RGBA: with straight alpha for a codec that keeps it,
// else composited over black (or the --over background). The file is
// written under a temporary name beside FILE and renamed when ffmpeg has
// finished it. ffmpeg is given every file name as an absolute path through
// its file: protocol, so that no name is read as an option or a protocol of
// its own.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/core/session/render_settings.h"
#include "host/files/temporary_files.h"
#include "host/image_io/child_process.h"
#include "host/render/video_codec.h"

namespace host {

class VideoEncoder {
 public:
  // Starts ffmpeg (`program`, found on PATH). `window`: how many frames
  // after the next one in order may wait here before Add blocks, so that a
  // slow frame holds a bounded amount of memory. Throws ChildProcessError.
  // Before anything is sent, one black frame of the size is encoded to
  // nowhere and the temporary file is made, so that a codec or size ffmpeg
  // refuses, or a folder it cannot write, ends the render before its first
  // frame.
  VideoEncoder(const std::filesystem::path& file, A_long width, A_long height,
               FrameRate rate, std::size_t frame_count, std::size_t window,
               const VideoCodec& codec, const std::string& program = "ffmpeg");
  ~VideoEncoder();  // abandons an unfinished video
  VideoEncoder(const VideoEncoder&) = delete;
  VideoEncoder& operator=(const VideoEncoder&) = delete;

  // The frame at `index` in the frame list: width x height RGBA bytes.
  // Thread-safe; blocks while the window is full of later frames.
  void Add(std::size_t index, std::vector<std::uint8_t> rgba);
  // Gives the video up (an interrupted or failed render), from any thread:
  // waiting frames no longer block, a frame being written to an ffmpeg that
  // takes no more input returns at once, and ffmpeg is stopped rather than
  // left to finish (see ChildProcess::Cancel). The unfinished file is
  // removed when the encoder ends.
  void Abandon();
  // After every frame was added: ends the input, waits for ffmpeg and puts
  // the file in place. Throws ChildProcessError when ffmpeg failed.
  void Finish();

 private:
  std::filesystem::path file_;
  std::filesystem::path temporary_;
  std::size_t frame_count_;
  std::size_t window_;
  // A process exiting on a signal removes the unfinished video too.
  TemporaryFileSlot temporary_slot_;
  std::unique_ptr<ChildProcess> ffmpeg_;
  std::mutex mutex_;
  std::condition_variable moved_;
  std::map<std::size_t, std::vector<std::uint8_t>> waiting_;
  std::size_t next_ = 0;
  bool broken_ = false;  // ffmpeg stopped reading
  bool abandoned_ = false;
  bool finished_ = false;
};

// The frame as 8-bit RGBA bytes: with its straight alpha when `keep_alpha`,
// else composited over black.
std::vector<std::uint8_t> VideoFrameBytes(const OwnedWorld& frame, bool keep_alpha = false);

// The most bytes VideoFrameBytes holds at once for a frame of this size and
// depth: the frame over black (or its copy), that at 8 bits and the bytes.
std::uint64_t VideoFrameWorkBytes(A_long width, A_long height, Depth depth);

}  // namespace host
