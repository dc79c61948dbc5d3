/*
 * Reports rendering progress on a stream, as a bar redrawn in place or as log lines. Frame
 * progress goes into atomic slots without taking the mutex, while finished frames, the output
 * stream and the finished flag are handled under it. A ticker thread reads the slots at intervals
 * and prints, until Finish stops and joins it.
 */
#include "programs/orbulet/progress_display.h"

#include <unistd.h>

#include <cstdio>

namespace cli {
namespace {

constexpr int kBarWidth = 24;
constexpr auto kRedrawInterval = std::chrono::milliseconds(200);
constexpr auto kLogInterval = std::chrono::seconds(10);

// 42 gives "42 s" and 75 gives "1:15"; minutes are not split into hours.
std::string Duration(double seconds) {
  char text[32];
  if (seconds < 60) {
    std::snprintf(text, sizeof text, "%.0f s", seconds);
  } else {
    const long whole = static_cast<long>(seconds);
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
  }
  return text;
}

}  // namespace

bool StdoutIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

ProgressDisplay::ProgressDisplay(std::ostream& out, ProgressStyle style, int total_frames,
                                 int slots)
    : out_(out),
      style_(style),
      total_(total_frames),
      slots_(std::make_unique<Slot[]>(static_cast<std::size_t>(slots))),
      slot_count_(slots) {
  if (style_ == ProgressStyle::kBar) {
    ticker_ = std::thread([this] {
      std::unique_lock lock(mutex_);
      while (!finished_) {
        Redraw();
        // The wait releases the mutex, which lets FrameDone and Finish in between redraws.
        wake_.wait_for(lock, kRedrawInterval);
      }
    });
  } else if (style_ == ProgressStyle::kLines) {
    // A log shows slow frames too: a line on the frames in flight whenever
    // no frame has finished for a while.
    ticker_ = std::thread([this] {
      std::unique_lock lock(mutex_);
      while (!finished_) {
        const int done = done_;
        // True when a frame finished or the display ended, which starts a new interval or leaves
        // the loop; only a full interval without either prints the line.
        if (wake_.wait_for(lock, kLogInterval, [&] { return finished_ || done_ != done; })) {
          continue;
        }
        const std::string current = InFlight();
        if (!current.empty()) {
          out_ << "in flight:" << current << "\n";
          Flush();
        }
      }
    });
  }
}

ProgressDisplay::~ProgressDisplay() { Finish(); }

void ProgressDisplay::Flush() {
  out_.flush();
  // The stream's failure is kept in an atomic flag, so it can be read without the mutex.
  if (!out_) output_lost_.store(true);
}

void ProgressDisplay::FrameProgress(int slot, int frame, double fraction) {
  slots_[slot].frame.store(frame, std::memory_order_relaxed);
  slots_[slot].permille.store(static_cast<int>(fraction * 1000.0), std::memory_order_relaxed);
}

// A negative frame marks the slot as empty for BarLine and InFlight.
void ProgressDisplay::SlotIdle(int slot) { slots_[slot].frame.store(-1); }

void ProgressDisplay::FrameDone(const host::WrittenFile& written) {
  std::lock_guard lock(mutex_);
  ++done_;
  if (finished_ || style_ == ProgressStyle::kQuiet) return;
  // Returns to the line's start and erases the bar, so the frame's line takes its place and the
  // bar is drawn again below.
  if (style_ == ProgressStyle::kBar) out_ << "\r\033[K";
  out_ << written.line << "\n";
  if (style_ == ProgressStyle::kBar) Redraw();
  Flush();
}

void ProgressDisplay::Finish() {
  {
    // The lock ends with this block: the ticker needs the mutex to wake and see the flag, so
    // joining while holding it would hang. A later call, such as the destructor's, returns at the
    // flag.
    std::lock_guard lock(mutex_);
    if (finished_) return;
    finished_ = true;
    if (style_ == ProgressStyle::kBar) {
      out_ << "\r\033[K";
      Flush();
    }
  }
  wake_.notify_all();
  if (ticker_.joinable()) ticker_.join();
}

std::string ProgressDisplay::BarLine() const {
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  // Frames done plus the done parts of the frames in flight.
  double progress = done_;
  for (int i = 0; i < slot_count_; ++i) {
    if (slots_[i].frame.load(std::memory_order_relaxed) >= 0) {
      progress += slots_[i].permille.load(std::memory_order_relaxed) / 1000.0;
    }
  }
  const std::string current = InFlight();
  const double share = total_ > 0 ? progress / total_ : 1.0;
  const int filled = static_cast<int>(share * kBarWidth);
  std::string line = "[" + std::string(static_cast<std::size_t>(filled), '#') +
                     std::string(static_cast<std::size_t>(kBarWidth - filled), '.') + "] " +
                     std::to_string(done_) + "/" + std::to_string(total_) + " frames";
  if (elapsed > 0.0 && done_ > 0) {
    char rate[64];
    std::snprintf(rate, sizeof rate, ", %.1f fps", done_ / elapsed);
    line += rate;
  }
  if (progress > 0.0) {
    line += ", " + Duration(elapsed * (total_ - progress) / progress) + " left";
  }
  if (!current.empty()) line += ", now" + current;
  return line;
}

std::string ProgressDisplay::InFlight() const {
  std::string current;
  // The length is tested before each addition, so many slots cannot make the line grow without
  // bound, though the last entry may pass 60 characters.
  for (int i = 0; i < slot_count_ && current.size() < 60; ++i) {
    const int frame = slots_[i].frame.load(std::memory_order_relaxed);
    if (frame < 0) continue;
    const int permille = slots_[i].permille.load(std::memory_order_relaxed);
    // Frame 12 at 437 permille adds " 12:43%".
    current += " " + std::to_string(frame) + ":" + std::to_string(permille / 10) + "%";
  }
  return current;
}

void ProgressDisplay::Redraw() {
  out_ << "\r\033[K" << BarLine();
  Flush();
}

}  // namespace cli
