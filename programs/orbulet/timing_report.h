// Per-frame render timings and their summary line.
#pragma once

#include <string>
#include <vector>

namespace cli {

class TimingReport {
 public:
  void Add(double milliseconds) { frame_ms_.push_back(milliseconds); }

  // Median of the frame times, the mean of the middle two for an even
  // count; 0 when nothing was timed.
  double MedianMs() const;

  // "48 frames, median 12.3 ms per frame (min 11.9, max 15.0), total 0.61 s"
  std::string Summary() const;

 private:
  std::vector<double> frame_ms_;
};

}  // namespace cli
