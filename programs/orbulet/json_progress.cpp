/*
 * Reports a render as one JSON object per line: a start line, a line for each skipped frame, one
 * per written file and an end line. Start must come first, as it stores the totals that FrameDone
 * and End report. Each of the three holds the mutex while it writes and flushes, so calls from
 * several threads give whole lines and a consistent count.
 */
#include "programs/orbulet/json_progress.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

namespace cli {
namespace {

// Tenths are all a timing's reader needs.
double Tenths(double value) { return std::round(value * 10.0) / 10.0; }

// One line; bytes that are not UTF-8 (a file name may hold any) are
// replaced, so that the line stays valid JSON.
std::string Line(const nlohmann::ordered_json& object) {
  // An indent of -1 puts the object on a single line.
  return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

void JsonProgress::Flush() {
  out_.flush();
  // Looks at the stream after flushing, when a failed write shows; the flag is set and not cleared
  // here, and nothing is thrown.
  if (!out_) output_lost_.store(true);
}

void JsonProgress::Start(int frames, int to_render, int jobs,
                         const std::vector<std::pair<int, std::filesystem::path>>& skipped) {
  std::lock_guard lock(mutex_);
  to_render_ = to_render;
  skipped_ = static_cast<int>(skipped.size());
  out_ << Line({{"event", "start"},
                {"frames", frames},
                {"to_render", to_render},
                {"skipped", skipped_},
                {"jobs", jobs}})
       << "\n";
  for (const auto& [frame, file] : skipped) {
    out_ << Line({{"event", "skipped"}, {"frame", frame}, {"file", file.string()}}) << "\n";
  }
  Flush();
}

void JsonProgress::FrameDone(const host::WrittenFile& written) {
  std::lock_guard lock(mutex_);
  nlohmann::ordered_json line;
  // A negative frame marks a file that belongs to no single frame; it is reported without timings
  // and leaves the done count alone.
  if (written.frame < 0) {
    line = {{"event", "file"}, {"file", written.file.string()}};
  } else {
    ++done_;
    // The percentage is of the frames to render, skipped ones left out: 1 of 3 gives 33.3. The max
    // with 1 avoids dividing by zero.
    line = {{"event", "frame"},
            {"frame", written.frame},
            {"file", written.file.string()},
            {"render_ms", Tenths(written.timing.render_ms)},
            {"write_ms", Tenths(written.timing.write_ms)},
            {"done", done_},
            {"total", to_render_},
            {"percent", Tenths(100.0 * done_ / std::max(1, to_render_))}};
    if (written.field) line["field"] = written.field->string();
  }
  out_ << Line(line) << "\n";
  Flush();
}

void JsonProgress::End(int status, int written, double elapsed_s,
                       const host::TimingReport& timing, const std::string& error) {
  std::lock_guard lock(mutex_);
  // Seconds are rounded to thousandths and the rate to hundredths: 10 files in 3 s give 3.33. With
  // no elapsed time the rate is 0 instead of a division by zero.
  nlohmann::ordered_json line = {{"event", "end"},
                         {"status", status},
                         {"written", written},
                         {"skipped", skipped_},
                         {"elapsed_s", std::round(elapsed_s * 1000.0) / 1000.0},
                         {"median_ms", Tenths(timing.MedianWallMs())},
                         {"frames_per_second",
                          elapsed_s > 0.0 ? std::round(100.0 * written / elapsed_s) / 100.0 : 0.0}};
  // The key is absent on success, so its presence alone tells a reader that the run failed.
  if (status != 0) line["error"] = error;
  out_ << Line(line) << "\n";
  Flush();
}

}  // namespace cli
