// `render --progress json`: the render's events as JSON lines on stdout,
// one object a line, each flushed at once, for a farm manager or a script:
//
//   {"event":"start","frames":12,"to_render":10,"skipped":2,"jobs":4}
//   {"event":"skipped","frame":3,"file":"out/f_0003.png"}
//   {"event":"frame","frame":4,"file":"out/f_0004.png","render_ms":81.2,
//    "write_ms":6.1,"done":1,"total":10,"percent":10.0}
//   {"event":"file","file":"out/sheet.png"}      (contact sheet, video)
//   {"event":"end","status":0,"written":10,"skipped":2,"elapsed_s":1.9,
//    "median_ms":84.0,"frames_per_second":5.2}
//
// A frame's line may carry "field" (its field file); an "end" whose status
// is not 0 carries "error". Lines are whole JSON objects without newlines
// inside, in the order things happened.
#pragma once

#include <atomic>
#include <filesystem>
#include <mutex>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "host/render/frame_loop.h"
#include "host/render/timing_report.h"

namespace cli {

class JsonProgress final : public host::FrameObserver {
 public:
  explicit JsonProgress(std::ostream& out) : out_(out) {}

  // Before the first frame: the list's size, the frames to render and those
  // skipped because their files are in place.
  void Start(int frames, int to_render, int jobs,
             const std::vector<std::pair<int, std::filesystem::path>>& skipped);

  void FrameStarted(int, int) override {}
  void FrameProgress(int, int, double) override {}
  void SlotIdle(int) override {}
  void FrameDone(const host::WrittenFile& written) override;

  // After the render: the command's exit status, and why when it failed.
  void End(int status, int written, double elapsed_s, const host::TimingReport& timing,
           const std::string& error);

  // Whether a write failed: the output closed (a pipe whose reader ended),
  // which a render takes as a request to stop. Thread-safe.
  bool OutputLost() const { return output_lost_.load(); }

 private:
  void Flush();  // with mutex_ held

  std::atomic<bool> output_lost_{false};
  std::mutex mutex_;
  std::ostream& out_;
  int to_render_ = 0;
  int skipped_ = 0;
  int done_ = 0;
};

}  // namespace cli
