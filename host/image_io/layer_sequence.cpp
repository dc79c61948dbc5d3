/*
 * Gives each scene frame its input layer, from numbered image files or from a video decoded by
 * ffmpeg. OpenLayerSequence chooses the kind by the name, and the constructor of that kind finds
 * how many pictures there are and reads the first one. After that the object does not change: a
 * request turns the frame into a picture index, Place tells whether the index lies inside the
 * input, and timing_.outside decides what happens when it does not. Layers read later must have
 * the first one's width and height. MissingFrames uses the same placement as Frame, so a list of
 * frames can be checked before any is rendered.
 */
#include "host/image_io/layer_sequence.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <array>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "host/image_io/child_process.h"
#include "host/image_io/frame_pattern.h"
#include "host/files/private_temporary_folder.h"
#include "host/files/temporary_files.h"
#include "host/image_io/image_file.h"
#include "host/image_io/image_header.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// Compares width and height only; a picture of another depth passes.
void CheckSize(const OwnedWorld& layer, const OwnedWorld& first, const std::string& what) {
  if (layer.width() != first.width() || layer.height() != first.height()) {
    throw ImageFileError(what + " is " + std::to_string(layer.width()) + " x " +
                         std::to_string(layer.height()) + ", the sequence's first frame " +
                         std::to_string(first.width()) + " x " + std::to_string(first.height()));
  }
}

// Where a frame falls in an input of `count` pictures: its picture, or
// before or after them.
struct Placement {
  enum class Where { kInside, kBefore, kAfter } where = Where::kInside;
  // Outside the input this is the nearest picture, so holding an end needs no code of its own: the
  // callers go on and read it.
  long long picture = 0;
};

// With 5 pictures, -1 gives kBefore with picture 0, 4 gives kInside, and 5 gives kAfter with
// picture 4. The count must be at least 1, or kAfter would name picture -1; both constructors
// throw on an input without pictures.
Placement Place(long long picture, long long count) {
  if (picture < 0) return {Placement::Where::kBefore, 0};
  if (picture >= count) return {Placement::Where::kAfter, count - 1};
  return {Placement::Where::kInside, picture};
}

// Takes the size and depth of the first layer, so that an empty frame matches the picture that set
// the scene's size.
OwnedWorld Transparent(const OwnedWorld& like) {
  return OwnedWorld::Make(like.width(), like.height(), like.depth());  // zeros
}

// The pictures are the numbers from the lowest to the highest file found, gaps included. A gap is
// not noticed when the sequence is opened, only when its frame is asked for or checked.
class ImageSequence final : public LayerSequence {
 public:
  ImageSequence(fs::path folder, FramePattern pattern, const std::string& name,
                const InputTiming& timing)
      : folder_(std::move(folder)), pattern_(std::move(pattern)), timing_(timing) {
    // A folder that cannot be opened gives an empty loop instead of an exception, and so ends in
    // the "no file of the pattern" message below.
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_, error)) {
      const long long frame = pattern_.Match(entry.path().filename().string());
      if (frame < 0) continue;
      // -1 stands for "none found yet", which works because negative matches were skipped above.
      if (lowest_ < 0 || frame < lowest_) lowest_ = frame;
      highest_ = std::max(highest_, frame);
    }
    if (lowest_ < 0) {
      throw ImageFileError("image sequence " + name + ": no file of the pattern in " +
                           folder_.string());
    }
    // Read whole, not just its header: First() hands it out, and the later size checks and
    // transparent layers need it.
    first_ = ReadImageFile(folder_ / pattern_.Format(static_cast<int>(lowest_)));
  }

  OwnedWorld Frame(int frame, const FrameRate&) const override {
    const Placement place = PlaceFrame(frame);
    if (place.where != Placement::Where::kInside) {
      // Only kHold gets past this block; its picture has already been moved to the nearest end.
      if (timing_.outside == InputTiming::Outside::kTransparent) return Transparent(first_);
      if (timing_.outside == InputTiming::Outside::kRefuse) {
        throw ImageFileError("frame " + std::to_string(frame) + ": the input sequence has no " +
                             NamedFileOf(frame).string());
      }
    }
    // For files 1001 to 1005 with first_frame 100 and kHold, frame 105 is picture 5, which Place
    // turns into 4, so file 1005 is read.
    const fs::path file = folder_ / pattern_.Format(static_cast<int>(lowest_ + place.picture));
    std::error_code error;
    // Reached for a gap between the lowest and highest number, or a file removed since the folder
    // was listed. The frame is refused whatever timing_.outside says, since that setting covers
    // only frames beyond the ends.
    if (!fs::exists(file, error)) {
      throw ImageFileError("frame " + std::to_string(frame) + ": the input sequence has no " +
                           file.string());
    }
    OwnedWorld layer = ReadImageFile(file);
    CheckSize(layer, first_, file.string());
    return layer;
  }

  // Makes the checks of Frame from the file's presence and its header, without decoding pixels.
  // Damage further inside a file therefore shows up only in Frame.
  std::vector<std::pair<int, std::string>> MissingFrames(const std::vector<int>& frames,
                                                         const FrameRate&) const override {
    std::vector<std::pair<int, std::string>> missing;
    for (const int frame : frames) {
      const Placement place = PlaceFrame(frame);
      if (place.where != Placement::Where::kInside &&
          timing_.outside == InputTiming::Outside::kTransparent) {
        // Frame makes this layer without opening a file, so there is nothing to check.
        continue;
      }
      const fs::path file = FileOf(frame);
      std::error_code error;
      if (!fs::exists(file, error)) {
        missing.emplace_back(frame, "the input sequence has no " + file.string());
        continue;
      }
      // An unreadable header becomes this frame's reason, so that one bad file does not end the
      // check of the others.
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

  // For an inside or held frame this is the file that Frame reads. For other frames it is the name
  // the numbering would give, even under kTransparent, where no file is read.
  fs::path FileOf(int frame) const override {
    const Placement place = PlaceFrame(frame);
    return place.where == Placement::Where::kInside || timing_.outside == InputTiming::Outside::kHold
               ? folder_ / pattern_.Format(static_cast<int>(lowest_ + place.picture))
               : NamedFileOf(frame);
  }

  const OwnedWorld& First() const override { return first_; }

 private:
  // The picture a frame takes, counted from the lowest-numbered file.
  Placement PlaceFrame(int frame) const {
    // Without first_frame the offset is taken from the lowest number, which cancels out when the
    // file is named: with files from 1001, frame 1003 is picture 2 and so file 1001 + 2 = 1003.
    const long long first_frame = timing_.first_frame.value_or(lowest_);
    // The count spans the numbers, not the files present: files 1, 2 and 5 make 5 pictures, two of
    // them gaps.
    return Place(frame - first_frame, highest_ - lowest_ + 1);
  }

  // The file a refused frame would have read, for the message.
  fs::path NamedFileOf(int frame) const {
    // Not moved to an end, unlike Place's picture: with files 1001 to 1005 and first_frame 0,
    // frame 5 names file 1006.
    const long long number = lowest_ + (frame - timing_.first_frame.value_or(lowest_));
    return folder_ / (number >= 0 && number <= INT_MAX ? pattern_.Format(static_cast<int>(number))
                                                       : pattern_.Format(0));
  }

  fs::path folder_;
  FramePattern pattern_;
  InputTiming timing_;
  // Both are -1 only while the constructor scans the folder; an object that was built has 0 <=
  // lowest_ <= highest_.
  long long lowest_ = -1;
  long long highest_ = -1;
  OwnedWorld first_;
};

// An absolute name through ffmpeg's file: protocol: never read as an option
// (a leading '-') or as another protocol ("file:c.mp4", "http:...").
std::string FfmpegFileName(const fs::path& file) {
  return "file:" + fs::absolute(file).lexically_normal().string();
}

// The rate and length of a video's first video stream, from ffprobe.
struct VideoStream {
  // Pictures a second as the fraction rate_num / rate_den. ProbeVideo returns only positive
  // values, which the divisions in VideoSequence rely on.
  long long rate_num = 0;
  long long rate_den = 1;
  long long pictures = 0;
};

VideoStream ProbeVideo(const fs::path& file) {
  // The rate as a fraction (r_frame_rate, "25/1" or "30000/1001") and the
  // pictures counted from the packets: exact, and read without decoding.
  const fs::path report = PrivateTemporaryFolder() /
                         ("probe-" + std::to_string(reinterpret_cast<std::uintptr_t>(&file)) +
                          ".txt");
  int status = 0;
  {
    ChildProcess ffprobe({"ffprobe", "-v", "error", "-select_streams", "v:0", "-count_packets",
                          "-show_entries", "stream=r_frame_rate,nb_read_packets", "-of",
                          "default=noprint_wrappers=1", "-o", FfmpegFileName(report),
                          FfmpegFileName(file)});
    // The report is complete only once ffprobe has ended, so the wait must come before the read.
    status = ffprobe.Wait();
  }
  std::string text;
  {
    // If ffprobe wrote no report, the text stays empty and the parsing below fails into the common
    // error.
    std::ifstream in(report);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::error_code removed;
  // Removed before anything is checked, so that the throw below leaves no report behind.
  fs::remove(report, removed);
  VideoStream stream;
  // Gives the rest of the line after "key=", so "r_frame_rate=25/1" gives "25/1", and an empty
  // string when the key is absent. On a last line without a newline the length is huge, and substr
  // cuts it at the end of the text.
  const auto value = [&](const std::string& key) -> std::string {
    const std::size_t at = text.find(key + "=");
    if (at == std::string::npos) return "";
    const std::size_t begin = at + key.size() + 1;
    return text.substr(begin, text.find('\n', begin) - begin);
  };
  const std::string rate = value("r_frame_rate");
  const std::size_t slash = rate.find('/');
  try {
    stream.rate_num = std::stoll(rate.substr(0, slash));
    // A rate without a slash is a whole number of pictures a second.
    stream.rate_den = slash == std::string::npos ? 1 : std::stoll(rate.substr(slash + 1));
    stream.pictures = std::stoll(value("nb_read_packets"));
  } catch (const std::exception&) {
    // std::stoll throws on text that is no number, the empty string included. Zero pictures then
    // fails the check below, so that every bad report ends in the same message.
    stream.pictures = 0;
  }
  if (status != 0 || stream.rate_num <= 0 || stream.rate_den <= 0 || stream.pictures <= 0) {
    throw ImageFileError("cannot read video " + file.string() +
                         ": ffprobe finds no video stream with a frame rate and pictures");
  }
  return stream;
}

// Frame times multiply a frame number by both rates' numbers: beyond 64 bits
// for the largest of each.
__extension__ typedef __int128 Wide;

// floor(a / b) for b > 0, also for negative a.
Wide FloorDiv(Wide a, Wide b) { return a / b - ((a % b != 0) && (a < 0)); }

// Each frame is one ffmpeg run that seeks to its picture's time and writes
// one 8-bit RGBA PNG to a temporary file, read as an 8-bit layer.
class VideoSequence final : public LayerSequence {
 public:
  VideoSequence(fs::path file, const InputTiming& timing)
      : file_(std::move(file)), timing_(timing) {
    // Checked before ffprobe runs, so that a missing file gets a message of its own.
    if (!fs::is_regular_file(file_)) {
      throw ImageFileError("cannot read video " + file_.string() + ": no such file");
    }
    // Must come before Extract, which divides by the stream's rate to find the seek time.
    stream_ = ProbeVideo(file_);
    first_ = Extract(0, "the first frame");
  }

  OwnedWorld Frame(int frame, const FrameRate& rate) const override {
    const Placement place = PlaceFrame(frame, rate);
    if (place.where != Placement::Where::kInside) {
      if (timing_.outside == InputTiming::Outside::kTransparent) return Transparent(first_);
      // kHold goes on with the first or last picture, which Place has already chosen.
      if (timing_.outside == InputTiming::Outside::kRefuse) throw Outside(frame, place, rate);
    }
    OwnedWorld layer = Extract(place.picture, "frame " + std::to_string(frame));
    CheckSize(layer, first_, "frame " + std::to_string(frame) + " of " + file_.string());
    return layer;
  }

  // Every frame inside the clip has its picture; those outside are refused
  // only when the scene says so.
  std::vector<std::pair<int, std::string>> MissingFrames(const std::vector<int>& frames,
                                                         const FrameRate& rate) const override {
    std::vector<std::pair<int, std::string>> missing;
    // Under the other two settings every frame has something to show. Nothing is decoded here, so
    // a picture ffmpeg fails on shows up only in Frame.
    if (timing_.outside != InputTiming::Outside::kRefuse) return missing;
    for (const int frame : frames) {
      const Placement place = PlaceFrame(frame, rate);
      if (place.where != Placement::Where::kInside) {
        missing.emplace_back(frame, Outside(frame, place, rate).what());
      }
    }
    return missing;
  }

  fs::path FileOf(int) const override { return file_; }

  const OwnedWorld& First() const override { return first_; }

 private:
  // The picture shown at the frame's start time: the frame starts
  // (frame - first) * step / scale seconds into the clip, and picture i
  // is shown from i * den / num seconds.
  Placement PlaceFrame(int frame, const FrameRate& rate) const {
    // At scale 30000 and step 1001 with a 25/1 clip, frame 58 gives 58 * 1001 * 25 / 30000 = 48.4,
    // so picture 48. The division must round down: at 30 fps frame -1 gives -25 / 30, which plain
    // division would make 0, showing the first picture instead of counting as before the clip.
    const Wide offset = static_cast<Wide>(frame) - timing_.first_frame.value_or(0);
    const Wide picture =
        FloorDiv(offset * rate.step * stream_.rate_num,
                 static_cast<Wide>(rate.scale) * stream_.rate_den);
    // Limiting to -1 and the picture count makes the value fit 64 bits, yet leaves frames outside
    // the clip outside for Place.
    const long long clamped = static_cast<long long>(
        std::clamp<Wide>(picture, -1, static_cast<Wide>(stream_.pictures)));
    return Place(clamped, stream_.pictures);
  }

  // Returns the error instead of throwing it, so that Frame can throw it and MissingFrames can
  // list the same words. Call it only for a frame outside the clip: anything but kBefore is
  // described as past the end.
  ImageFileError Outside(int frame, const Placement& place, const FrameRate& rate) const {
    const long long first = timing_.first_frame.value_or(0);
    if (place.where == Placement::Where::kBefore) {
      return ImageFileError("frame " + std::to_string(frame) + ": the video " + file_.string() +
                            " starts at frame " + std::to_string(first));
    }
    // The first frame whose start time is past the last picture's end:
    // ceil(pictures * scale * den / (step * num)) frames after the first.
    const Wide span = static_cast<Wide>(stream_.pictures) * rate.scale * stream_.rate_den;
    const Wide per_frame = static_cast<Wide>(rate.step) * stream_.rate_num;
    // Rounds up by negating, rounding down and negating back. For 50 pictures at 25/1 in a scene
    // of 30000/1001, 1500000 / 25025 = 59.9 gives 60, the first frame refused.
    const long long end = first + static_cast<long long>(-FloorDiv(-span, per_frame));
    return ImageFileError("frame " + std::to_string(frame) + ": the video " + file_.string() +
                          " ends before frame " + std::to_string(end) + " (" +
                          std::to_string(stream_.pictures) + " pictures at " +
                          std::to_string(stream_.rate_num) + "/" +
                          std::to_string(stream_.rate_den) + " fps)");
  }

  OwnedWorld Extract(long long picture, const std::string& what) const {
    // Shared by all videos and atomic, so that calls running at the same time write to different
    // files.
    static std::atomic<unsigned> counter{0};
    const fs::path png =
        PrivateTemporaryFolder() / ("picture-" + std::to_string(++counter) + ".png");
    // A process ended by a signal removes it too.
    const TemporaryFileSlot slot(png.c_str());
    // The picture's own start time in whole microseconds, rounded down:
    // ffmpeg then gives the first picture that starts at or after it, which
    // is this one whatever the rounding of the rate.
    const long long microseconds = static_cast<long long>(
        FloorDiv(static_cast<Wide>(picture) * stream_.rate_den * 1'000'000, stream_.rate_num));
    char time[48];
    // The fraction needs its leading zeros: 33366 microseconds must read "0.033366", not
    // "0.33366".
    std::snprintf(time, sizeof time, "%lld.%06lld", microseconds / 1'000'000,
                  microseconds % 1'000'000);
    int status = 0;
    {
      // With -ss ahead of -i ffmpeg seeks in the input, rather than decoding and dropping all that
      // comes before. -nostdin keeps it from reading the host's standard input.
      ChildProcess ffmpeg({"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-ss",
                           time, "-i", FfmpegFileName(file_), "-frames:v", "1", "-pix_fmt",
                           "rgba", FfmpegFileName(png)});
      status = ffmpeg.Wait();
    }
    std::error_code error;
    // The exit status alone is not enough: ffmpeg can end with 0 and write no picture, for
    // instance when the seek lands past the last one.
    if (status != 0 || !fs::exists(png, error)) {
      fs::remove(png, error);
      throw ImageFileError("cannot read " + what + " (picture " + std::to_string(picture) +
                           ") of video " + file_.string() +
                           (status != 0 ? " (ffmpeg exit status " + std::to_string(status) + ")"
                                        : ": ffmpeg gave no picture"));
    }
    OwnedWorld layer = ReadImageFile(png);
    // Each picture's file goes as soon as it is read, so that a long render does not pile them up.
    fs::remove(png, error);
    return layer;
  }

  fs::path file_;
  InputTiming timing_;
  VideoStream stream_;
  OwnedWorld first_;
};

}  // namespace

// Judges the name alone, in any letter case, and does not look at the file. A .gif counts as a
// video even when it holds a single picture.
bool IsVideoFileName(const fs::path& path) {
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  constexpr std::array<const char*, 8> kVideo = {".mp4",  ".mov", ".mkv", ".avi",
                                                 ".webm", ".m4v", ".mpg", ".gif"};
  return std::find(kVideo.begin(), kVideo.end(), extension) != kVideo.end();
}

std::shared_ptr<const LayerSequence> OpenLayerSequence(const fs::path& name,
                                                       const InputTiming& timing) {
  // Tested before the pattern characters, so "clip.%d.mp4" is one video and not a sequence.
  if (IsVideoFileName(name)) {
    try {
      return std::make_shared<VideoSequence>(name, timing);
    } catch (const ChildProcessError& error) {
      // Callers then meet a failed ffprobe or ffmpeg launch as the same ImageFileError as any
      // unreadable input.
      throw ImageFileError("cannot read video " + name.string() + ": " + error.what());
    }
  }
  const std::string file_name = name.filename().string();
  // Only the last part of the path is searched; a '#' or '%' in a folder's name makes no sequence.
  if (file_name.find('#') == std::string::npos && file_name.find('%') == std::string::npos) {
    return nullptr;
  }
  // A file of exactly this name is that one picture: "100%.png" or
  // "a#b.png" name files, not sequences.
  std::error_code ignored;
  if (fs::is_regular_file(name, ignored)) return nullptr;
  FramePattern pattern = [&] {
    try {
      return FramePattern::Parse(file_name);
    } catch (const std::invalid_argument& error) {
      throw ImageFileError("input " + name.string() +
                           ": no file has this name, and as an image sequence it is a " +
                           error.what() +
                           ". A single picture whose name holds '#' or '%' is read as "
                           "that file when it exists");
    }
  }();
  // A bare "in.####.png" has an empty parent path, which cannot be listed as a folder, so "."
  // stands in for it.
  return std::make_shared<ImageSequence>(
      name.parent_path().empty() ? fs::path(".") : name.parent_path(), std::move(pattern),
      name.string(), timing);
}

}  // namespace host
