// Per-frame timings of a render and their summary line. A frame's wall time
// runs from the start of its render to its file being in place, so the
// summary counts the writing that a user waits for as well.
#pragma once

#include <string>
#include <vector>

namespace host {

struct FrameTiming {
  double render_ms = 0.0;  // the module's command calls
  double write_ms = 0.0;   // compositing, encoding and writing the files
  double wall_ms() const { return render_ms + write_ms; }
};

class TimingReport {
 public:
  void Add(const FrameTiming& timing) { frames_.push_back(timing); }

  // Median of a per-frame figure, the mean of the middle two for an even
  // count; 0 when nothing was timed.
  double MedianWallMs() const;
  double MedianRenderMs() const;

  // "30 frames, median 96.1 ms per frame with writing (render 88.0 ms,
  // write 8.1 ms), 12.40 frames per second over 2.42 s; render 91 %, write
  // 9 % of the frames' time". `elapsed_s` is the whole command's wall time, over which
  // frames per second are counted (frames overlap when several are in
  // flight).
  std::string Summary(double elapsed_s) const;

 private:
  double Median(double (*figure)(const FrameTiming&)) const;

  std::vector<FrameTiming> frames_;
};

}  // namespace host
