// What a render shows while it runs. On a terminal: one line redrawn in
// place with the frames done of the total, the progress of the frames in
// flight (from the module's progress calls), frames per second and the
// time left, with each written file's line printed above it. Elsewhere
// (a pipe, a log file): one line per written frame, flushed at once, so a
// log keeps every finished frame even when the command is killed, and a line
// on the frames in flight when none has finished for ten seconds. Quiet:
// nothing.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "host/render/frame_loop.h"

namespace cli {

enum class ProgressStyle { kBar, kLines, kQuiet };

class ProgressDisplay final : public host::FrameObserver {
 public:
  // `slots`: frames that may be in flight at once.
  ProgressDisplay(std::ostream& out, ProgressStyle style, int total_frames, int slots);
  ~ProgressDisplay() override;  // Finish()
  ProgressDisplay(const ProgressDisplay&) = delete;
  ProgressDisplay& operator=(const ProgressDisplay&) = delete;

  // From render threads: slot `slot` now renders `frame`, `fraction` done
  // (0 to 1); SlotIdle when the slot has none.
  void FrameStarted(int slot, int frame) override { FrameProgress(slot, frame, 0.0); }
  void FrameProgress(int slot, int frame, double fraction) override;
  void SlotIdle(int slot) override;
  // A frame's files are in place: its line (file names, timings).
  void FrameDone(const host::WrittenFile& written) override;
  // Ends the bar's line; later calls print nothing more.
  void Finish();
  // Whether a write failed: the output closed (a pipe whose reader ended),
  // which a render takes as a request to stop. Thread-safe.
  bool OutputLost() const { return output_lost_.load(); }

 private:
  struct Slot {
    std::atomic<int> frame{-1};
    std::atomic<int> permille{0};
  };
  std::string BarLine() const;
  std::string InFlight() const;  // " 12:45% 13:20%"
  void Redraw();  // with mutex_ held
  void Flush();   // with mutex_ held

  std::ostream& out_;
  const ProgressStyle style_;
  const int total_;
  std::unique_ptr<Slot[]> slots_;
  const int slot_count_;
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  int done_ = 0;
  bool finished_ = false;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::atomic<bool> output_lost_{false};
  std::thread ticker_;  // redraws the bar, or logs slow frames, while frames run
};

// Whether stdout is a terminal.
bool StdoutIsTerminal();

}  // namespace cli
