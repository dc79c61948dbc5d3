#include "host/image_io/layer_sequence.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <stdexcept>

#include "host/image_io/child_process.h"
#include "host/image_io/frame_pattern.h"
#include "host/image_io/image_file.h"
#include "host/image_io/image_header.h"

namespace host {
namespace {

namespace fs = std::filesystem;

void CheckSize(const OwnedWorld& layer, const OwnedWorld& first, const std::string& what) {
  if (layer.width() != first.width() || layer.height() != first.height()) {
    throw ImageFileError(what + " is " + std::to_string(layer.width()) + " x " +
                         std::to_string(layer.height()) + ", the sequence's first frame " +
                         std::to_string(first.width()) + " x " + std::to_string(first.height()));
  }
}

class ImageSequence final : public LayerSequence {
 public:
  ImageSequence(fs::path folder, FramePattern pattern, const std::string& name)
      : folder_(std::move(folder)), pattern_(std::move(pattern)) {
    long long lowest = -1;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_, error)) {
      const long long frame = pattern_.Match(entry.path().filename().string());
      if (frame >= 0 && (lowest < 0 || frame < lowest)) lowest = frame;
    }
    if (lowest < 0) {
      throw ImageFileError("image sequence " + name + ": no file of the pattern in " +
                           folder_.string());
    }
    first_ = ReadImageFile(folder_ / pattern_.Format(static_cast<int>(lowest)));
  }

  OwnedWorld Frame(int frame, const FrameRate&) const override {
    const fs::path file = folder_ / pattern_.Format(frame);
    std::error_code error;
    if (!fs::exists(file, error)) {
      throw ImageFileError("frame " + std::to_string(frame) + ": the input sequence has no " +
                           file.string());
    }
    OwnedWorld layer = ReadImageFile(file);
    CheckSize(layer, first_, file.string());
    return layer;
  }

  std::vector<std::pair<int, std::string>> MissingFrames(const std::vector<int>& frames,
                                                         const FrameRate&) const override {
    std::vector<std::pair<int, std::string>> missing;
    for (const int frame : frames) {
      const fs::path file = folder_ / pattern_.Format(frame);
      std::error_code error;
      if (!fs::exists(file, error)) {
        missing.emplace_back(frame, "the input sequence has no " + file.string());
        continue;
      }
      try {
        const ImageHeader header = ReadImageHeader(file);
        if (header.width != first_.width() || header.height != first_.height()) {
          missing.emplace_back(frame, file.string() + " is " + std::to_string(header.width) +
                                          " x " + std::to_string(header.height) +
                                          ", the sequence's first frame " +
                                          std::to_string(first_.width()) + " x " +
                                          std::to_string(first_.height()));
        }
      } catch (const ImageFileError& problem) {
        missing.emplace_back(frame, problem.what());
      }
    }
    return missing;
  }

  fs::path FileOf(int frame) const override { return folder_ / pattern_.Format(frame); }

  const OwnedWorld& First() const override { return first_; }

 private:
  fs::path folder_;
  FramePattern pattern_;
  OwnedWorld first_;
};

// Each frame is one ffmpeg run that seeks to the frame's time and writes one
// 8-bit RGBA PNG to a temporary file, read as an 8-bit layer.
class VideoSequence final : public LayerSequence {
 public:
  explicit VideoSequence(fs::path file) : file_(std::move(file)) {
    if (!fs::is_regular_file(file_)) {
      throw ImageFileError("cannot read video " + file_.string() + ": no such file");
    }
    first_ = Extract(0.0, "the first frame");
  }

  OwnedWorld Frame(int frame, const FrameRate& rate) const override {
    const double seconds = static_cast<double>(frame) * rate.step / rate.scale;
    OwnedWorld layer = Extract(seconds, "frame " + std::to_string(frame));
    CheckSize(layer, first_, "frame " + std::to_string(frame) + " of " + file_.string());
    return layer;
  }

  // Frames are pictures at rising times, so those the video cannot give
  // are the ones from the first time past its end: found by halving, one
  // ffmpeg run per step.
  std::vector<std::pair<int, std::string>> MissingFrames(const std::vector<int>& frames,
                                                         const FrameRate& rate) const override {
    std::vector<int> sorted = frames;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    std::size_t low = 0;
    std::size_t high = sorted.size();  // the first frame that fails is in [low, high]
    std::string reason;
    while (low < high) {
      const std::size_t middle = low + (high - low) / 2;
      try {
        Frame(sorted[middle], rate);
        low = middle + 1;
      } catch (const ImageFileError& problem) {
        reason = problem.what();
        high = middle;
      }
    }
    std::vector<std::pair<int, std::string>> missing;
    if (low == sorted.size()) return missing;
    const int first_missing = sorted[low];
    for (const int frame : frames) {
      if (frame >= first_missing) {
        missing.emplace_back(frame, frame == first_missing
                                        ? reason
                                        : "the video " + file_.string() + " ends before frame " +
                                              std::to_string(first_missing));
      }
    }
    return missing;
  }

  fs::path FileOf(int) const override { return file_; }

  const OwnedWorld& First() const override { return first_; }

 private:
  OwnedWorld Extract(double seconds, const std::string& what) const {
    static std::atomic<unsigned> counter{0};
    const fs::path picture =
        fs::temp_directory_path() /
        ("orbulet-video-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".png");
    char time[32];
    std::snprintf(time, sizeof time, "%.6f", seconds);
    int status = 0;
    {
      ChildProcess ffmpeg({"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-ss",
                           time, "-i", file_.string(), "-frames:v", "1", "-pix_fmt", "rgba",
                           picture.string()});
      status = ffmpeg.Wait();
    }
    std::error_code error;
    if (status != 0 || !fs::exists(picture, error)) {
      fs::remove(picture, error);
      throw ImageFileError("cannot read " + what + " of video " + file_.string() +
                           (status != 0 ? " (ffmpeg exit status " + std::to_string(status) + ")"
                                        : ": the video ends before it"));
    }
    OwnedWorld layer = ReadImageFile(picture);
    fs::remove(picture, error);
    return layer;
  }

  fs::path file_;
  OwnedWorld first_;
};

}  // namespace

bool IsVideoFileName(const fs::path& path) {
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  constexpr std::array<const char*, 8> kVideo = {".mp4",  ".mov", ".mkv", ".avi",
                                                 ".webm", ".m4v", ".mpg", ".gif"};
  return std::find(kVideo.begin(), kVideo.end(), extension) != kVideo.end();
}

std::shared_ptr<const LayerSequence> OpenLayerSequence(const fs::path& name) {
  if (IsVideoFileName(name)) {
    try {
      return std::make_shared<VideoSequence>(name);
    } catch (const ChildProcessError& error) {
      throw ImageFileError("cannot read video " + name.string() + ": " + error.what());
    }
  }
  const std::string file_name = name.filename().string();
  if (file_name.find('#') == std::string::npos && file_name.find('%') == std::string::npos) {
    return nullptr;
  }
  FramePattern pattern = [&] {
    try {
      return FramePattern::Parse(file_name);
    } catch (const std::invalid_argument& error) {
      throw ImageFileError("input " + name.string() + ": " + error.what());
    }
  }();
  return std::make_shared<ImageSequence>(
      name.parent_path().empty() ? fs::path(".") : name.parent_path(), std::move(pattern),
      name.string());
}

}  // namespace host
