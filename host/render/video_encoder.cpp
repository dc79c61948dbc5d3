/*
 * Streams rendered frames to an ffmpeg child process and puts the finished video in place. The
 * constructor encodes one trial frame, creates the temporary file and starts the real ffmpeg.
 * VideoFrameBytes turns a frame into bytes, and Add accepts them from several threads and writes
 * them in index order. Finish checks the result and renames the file, while Abandon and the
 * destructor stop ffmpeg and delete it. Adding threads share the map of waiting frames under one
 * mutex. Finish reads next_ and broken_ without that mutex, so it must come after the last Add has
 * returned.
 */
#include "host/render/video_encoder.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "host/core/session/pixel_convert.h"
#include "host/files/temporary_names.h"
#include "host/render/frame_background.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// The rate stays a fraction: scale 30000 and step 1001 give "30000/1001", with no rounding to
// 29.97.
std::string RateText(const FrameRate& rate) {
  return std::to_string(rate.scale) + "/" + std::to_string(rate.step);
}

fs::path VideoTemporaryPath(const fs::path& file) {
  // The process id separates processes and the counter separates encoders within one, so two
  // renders into the same folder do not share a temporary file.
  static std::atomic<unsigned long> counter{0};
  // ffmpeg picks the container by the extension, so it is kept.
  return file.parent_path() /
         TemporaryVideoName(::getpid(), ++counter, file.extension().string());
}

// ffmpeg's command for frames of the size into `output` (muxer, then name).
std::vector<std::string> FfmpegCommand(const std::string& program, const VideoCodec& codec,
                                       A_long width, A_long height, const FrameRate& rate,
                                       const std::string& muxer, const std::string& output) {
  // ffmpeg applies options to the file that follows them, so everything before -i describes the
  // raw input, which has no header to tell its size, format or rate. -nostdin stops ffmpeg from
  // reading key commands from the pipe that carries the frames, and -y lets it overwrite the
  // temporary file the constructor has already made.
  std::vector<std::string> command = {
      program,  "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "rawvideo",
      "-pix_fmt", "rgba", "-video_size", std::to_string(width) + "x" + std::to_string(height),
      "-framerate", RateText(rate), "-i", "pipe:0"};
  command.insert(command.end(), codec.arguments.begin(), codec.arguments.end());
  command.insert(command.end(), {"-f", muxer, output});
  return command;
}

// An absolute name through ffmpeg's file: protocol: never an option (no
// leading '-') and never another protocol ("file:c.mp4", "http:...").
std::string FfmpegFileName(const fs::path& file) {
  return "file:" + fs::absolute(file).lexically_normal().string();
}

}  // namespace

VideoEncoder::VideoEncoder(const fs::path& file, A_long width, A_long height,
                           FrameRate rate, std::size_t frame_count, std::size_t window,
                           const VideoCodec& codec, const std::string& program)
    : file_(file),
      temporary_(VideoTemporaryPath(file)),
      frame_count_(frame_count),
      window_(window),
      temporary_slot_(temporary_.c_str()) {
  {
    ChildProcess probe(FfmpegCommand(program, codec, width, height, rate, "null", "-"));
    const std::vector<std::uint8_t> black(static_cast<std::size_t>(width) * height * 4, 0);
    const bool sent = probe.Write(black.data(), black.size());
    // Wait runs even when the write failed, so the exit status is there for the message.
    if (const int status = probe.Wait(); !sent || status != 0) {
      throw ChildProcessError("ffmpeg cannot encode " + codec.name + " video of " +
                              std::to_string(width) + "x" + std::to_string(height) + " for " +
                              file.string() + " (exit status " + std::to_string(status) +
                              "; its messages are above); no frame was rendered");
    }
  }
  {
    // Creating the file here brings out an unwritable folder with the system's own reason in
    // errno. The slot for removal on a signal was set up earlier, in the initialiser list.
    std::ofstream made(temporary_, std::ios::binary);
    if (!made) {
      throw ChildProcessError("cannot write the video " + file.string() + ": cannot create " +
                              temporary_.string() + " (" + std::strerror(errno) +
                              "); no frame was rendered");
    }
  }
  ffmpeg_ = std::make_unique<ChildProcess>(FfmpegCommand(
      program, codec, width, height, rate, VideoMuxerOf(file), FfmpegFileName(temporary_)));
}

VideoEncoder::~VideoEncoder() {
  if (!finished_) {
    Abandon();
    ffmpeg_->Wait();
    std::error_code ignored;
    fs::remove(temporary_, ignored);
  }
}

void VideoEncoder::Add(std::size_t index, std::vector<std::uint8_t> rgba) {
  std::unique_lock lock(mutex_);
  // With next_ at 5 and window_ at 3, frames 5, 6 and 7 enter and 8 waits until 5 has gone out.
  // window_ must be at least 1, or the next frame would wait for itself.
  moved_.wait(lock, [&] { return abandoned_ || index < next_ + window_; });
  if (abandoned_) return;
  // Each index may be added once: emplace keeps the first of two waiting frames with the same
  // index, and one below next_ would sit at the front of the map and hold up the rest.
  waiting_.emplace(index, std::move(rgba));
  // Whoever adds the next frame in order sends it and every waiting one
  // after it; writing under the lock keeps ffmpeg's input in order.
  while (!waiting_.empty() && waiting_.begin()->first == next_) {
    const std::vector<std::uint8_t>& bytes = waiting_.begin()->second;
    // After a failed write the remaining frames are dropped but still counted, so that other
    // threads do not block; Finish reports the failure through broken_.
    if (!broken_ && !ffmpeg_->Write(bytes.data(), bytes.size())) broken_ = true;
    waiting_.erase(waiting_.begin());
    ++next_;
  }
  // The waiting threads hold different indexes, so all are woken and each tests its own against
  // the moved window.
  moved_.notify_all();
}

void VideoEncoder::Abandon() {
  // First, without the lock: a frame being written holds it while ffmpeg
  // takes no more input, and the cancel is what ends that write.
  ffmpeg_->Cancel();
  std::lock_guard lock(mutex_);
  // Set under the lock, so a thread in Add cannot check the flag, miss this change and then sleep
  // through the notification.
  abandoned_ = true;
  moved_.notify_all();
}

void VideoEncoder::Finish() {
  const int status = ffmpeg_->Wait();
  // Set before anything below can throw, so the destructor does not cancel and wait for a process
  // that has already ended.
  finished_ = true;
  std::error_code error;
  if (ffmpeg_->stalled()) {
    fs::remove(temporary_, error);
    throw ChildProcessError("ffmpeg took no frame for " +
                            std::to_string(ChildProcess::kStallSeconds) + " s while writing " +
                            file_.string() + "; it was stopped and the video not written");
  }
  // The count catches a short video that ffmpeg itself considers complete: 99 frames of 100 can
  // still end with status 0.
  if (broken_ || status != 0 || next_ != frame_count_) {
    fs::remove(temporary_, error);
    throw ChildProcessError("ffmpeg could not write " + file_.string() +
                                        " (exit status " + std::to_string(status) +
                                        "; its messages are above)");
  }
  // Both names are in the same folder, so the rename moves no data and a half-written video does
  // not appear under the final name.
  fs::rename(temporary_, file_, error);
  if (error) {
    fs::remove(temporary_);
    throw ChildProcessError("cannot write " + file_.string() + ": " + error.message());
  }
}

std::uint64_t VideoFrameWorkBytes(A_long width, A_long height, Depth depth) {
  // Two worlds at the frame's depth (black and the composite), one at 8 bits and the byte buffer.
  // The casts come before the product because 30000 x 30000 x 4 is 3,600,000,000, more than a
  // signed 32-bit integer holds.
  return 2 * OwnedWorld::BytesFor(width, height, depth) +
         OwnedWorld::BytesFor(width, height, Depth::k8) +
         static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 4;
}

std::vector<std::uint8_t> VideoFrameBytes(const OwnedWorld& frame, bool keep_alpha) {
  OwnedWorld over;
  if (keep_alpha) {
    over = frame.Clone();
  } else {
    // PF_Pixel8 lists alpha first, so this is opaque black.
    const OwnedWorld black =
        SolidBackground(PF_Pixel8{255, 0, 0, 0}, frame.width(), frame.height(), frame.depth());
    over = ComposeOver(frame, black);
  }
  const OwnedWorld eight = over.depth() == Depth::k8
                                           ? over.Clone()
                                           : ConvertDepth(over, Depth::k8);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(frame.width()) * frame.height() * 4);
  std::size_t at = 0;
  for (A_long y = 0; y < eight.height(); ++y) {
    for (A_long x = 0; x < eight.width(); ++x) {
      // Copied channel by channel because the pixel holds alpha first while ffmpeg's rgba wants it
      // last. Going through Pixel8 also leaves out any padding at the row ends, which ffmpeg would
      // take for pixels.
      const PF_Pixel8& p = eight.Pixel8(x, y);
      bytes[at++] = p.red;
      bytes[at++] = p.green;
      bytes[at++] = p.blue;
      bytes[at++] = p.alpha;
    }
  }
  return bytes;
}

}  // namespace host
