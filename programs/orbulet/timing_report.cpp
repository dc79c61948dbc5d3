/*
 * Turns the collected frame times, in milliseconds, into a median and a one-line summary.
 */
#include "timing_report.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

namespace cli {

double TimingReport::MedianMs() const {
  if (frame_ms_.empty()) {
    return 0.0;
  }
  // Sorting a copy keeps the recorded order and lets the method stay const.
  std::vector<double> sorted = frame_ms_;
  std::sort(sorted.begin(), sorted.end());
  // For 10, 12, 14 and 30 the middle is 2, giving (12 + 14) / 2 = 13.
  const std::size_t middle = sorted.size() / 2;
  return sorted.size() % 2 == 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2.0;
}

std::string TimingReport::Summary() const {
  // Must come first: with no frames, min and max below would point past the end.
  if (frame_ms_.empty()) {
    return "no frames rendered";
  }
  const auto [min, max] = std::minmax_element(frame_ms_.begin(), frame_ms_.end());
  const double total = std::accumulate(frame_ms_.begin(), frame_ms_.end(), 0.0);
  char line[160];
  std::snprintf(line, sizeof line,
                "%zu frame%s, median %.1f ms per frame (min %.1f, max %.1f), total %.2f s",
                frame_ms_.size(), frame_ms_.size() == 1 ? "" : "s", MedianMs(), *min, *max,
                total / 1000.0);
  return line;
}

}  // namespace cli
