/*
 * Reduces the collected frame timings to medians and one summary line. Medians sort a copy of one
 * figure per frame, so frames_ keeps the order it was filled in; the shares come from sums over
 * the same frames.
 */
#include "host/render/timing_report.h"

#include <algorithm>
#include <cstdio>

namespace host {

double TimingReport::Median(double (*figure)(const FrameTiming&)) const {
  if (frames_.empty()) return 0.0;
  std::vector<double> sorted;
  sorted.reserve(frames_.size());
  for (const FrameTiming& frame : frames_) sorted.push_back(figure(frame));
  std::sort(sorted.begin(), sorted.end());
  // Four values give middle 2, so elements 1 and 2 are averaged; the early return for no frames
  // keeps middle - 1 in range.
  const std::size_t middle = sorted.size() / 2;
  return sorted.size() % 2 == 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2.0;
}

double TimingReport::MedianWallMs() const {
  return Median([](const FrameTiming& f) { return f.wall_ms(); });
}

double TimingReport::MedianRenderMs() const {
  return Median([](const FrameTiming& f) { return f.render_ms; });
}

std::string TimingReport::Summary(double elapsed_s) const {
  if (frames_.empty()) return "no frames rendered";
  double render = 0.0;
  double write = 0.0;
  for (const FrameTiming& frame : frames_) {
    render += frame.render_ms;
    write += frame.write_ms;
  }
  // Shares are taken of the summed frame times, not of elapsed_s, which frames in flight together
  // can exceed. A zero divisor prints 0 rather than inf or nan.
  const double total = render + write;
  const double fps = elapsed_s > 0.0 ? static_cast<double>(frames_.size()) / elapsed_s : 0.0;
  char line[256];
  std::snprintf(line, sizeof line,
                "%zu frame%s, median %.1f ms per frame with writing (render %.1f ms, write "
                "%.1f ms), %.2f frames per second over %.2f s; render %.0f %%, write %.0f %% "
                "of the frames' time",
                frames_.size(), frames_.size() == 1 ? "" : "s", MedianWallMs(), MedianRenderMs(),
                Median([](const FrameTiming& f) { return f.write_ms; }), fps, elapsed_s,
                total > 0.0 ? 100.0 * render / total : 0.0,
                total > 0.0 ? 100.0 * write / total : 0.0);
  return line;
}

}  // namespace host
