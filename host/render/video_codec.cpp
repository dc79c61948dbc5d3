/*
 * Keeps one table of video codecs with the ffmpeg arguments that encode each, and picks the entry
 * for an output file. The choice, the list for people and the error messages all read that table.
 * The containers and the default codec of each are written out separately, in VideoMuxerOf and
 * ChooseVideoCodec, so a new container has to be added there too.
 */
#include "host/render/video_codec.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace host {
namespace {

namespace fs = std::filesystem;

// 4:2:0 colour needs even sides: an odd last row or column is padded.
constexpr const char* kEvenSides = "pad=ceil(iw/2)*2:ceil(ih/2)*2,";

// YUV by the BT.709 matrix in video range; the frames' values are sRGB
// encoded. Set on the frames (setparams) and on the stream, since some
// encoders take the tags from one and some muxers from the other.
std::vector<std::string> YuvArguments(const std::string& before, const std::string& format,
                                      std::vector<std::string> codec) {
  // `before` is joined straight to the scale filter, so it is either empty or ends in a comma.
  // Padding comes first because the format step halves the colour planes: a 1919x1081 frame
  // becomes 1920x1082 before that.
  std::vector<std::string> arguments = {
      "-vf", before + "scale=out_color_matrix=bt709:out_range=tv,format=" + format +
                 ",setparams=color_primaries=bt709:color_trc=iec61966-2-1:colorspace=bt709:"
                 "range=tv"};
  arguments.insert(arguments.end(), codec.begin(), codec.end());
  for (const char* tag : {"-color_primaries", "bt709", "-color_trc", "iec61966-2-1",
                          "-colorspace", "bt709", "-color_range", "tv"}) {
    arguments.emplace_back(tag);
  }
  return arguments;
}

// The order here is only the order of the choices text; defaults are set by ChooseVideoCodec. For
// VP9, the zero bitrate is what makes -crf a constant quality instead of a cap on quality under a
// target rate.
std::vector<VideoCodec> MakeCodecs() {
  std::vector<VideoCodec> codecs;
  codecs.push_back({"h264", "H.264, no alpha (frames over black)", {".mp4", ".mov", ".mkv"},
                    false, YuvArguments(kEvenSides, "yuv420p", {"-c:v", "libx264"})});
  // 4:4:4 keeps colour at full resolution, so odd sides need no padding.
  codecs.push_back({"prores4444", "ProRes 4444 with alpha", {".mov"}, true,
                    YuvArguments("", "yuva444p10le",
                                 {"-c:v", "prores_ks", "-profile:v", "4444"})});
  // Alternate reference frames cannot carry alpha.
  codecs.push_back({"vp9", "VP9 with alpha", {".webm", ".mkv"}, true,
                    YuvArguments(kEvenSides, "yuva420p",
                                 {"-c:v", "libvpx-vp9", "-auto-alt-ref", "0", "-b:v", "0",
                                  "-crf", "24"})});
  // Lossless: the RGBA values themselves, full range, no matrix.
  codecs.push_back({"ffv1", "FFV1, lossless RGB with alpha", {".mkv"}, true,
                    {"-vf",
                     "format=bgra,setparams=color_primaries=bt709:color_trc=iec61966-2-1:"
                     "colorspace=gbr:range=pc",
                     "-c:v", "ffv1", "-level", "3", "-color_primaries", "bt709", "-color_trc",
                     "iec61966-2-1", "-colorspace", "rgb", "-color_range", "pc"}});
  return codecs;
}

std::string LowerExtension(const fs::path& file) {
  std::string extension = file.extension().string();
  // The parameter is unsigned char because std::tolower is undefined for negative values, which
  // bytes outside ASCII can be as plain char.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : " ") + part;
  return text;
}

}  // namespace

const std::vector<VideoCodec>& VideoCodecs() {
  // Built on the first call and never changed, so the reference ChooseVideoCodec returns stays
  // valid while the program runs.
  static const std::vector<VideoCodec> codecs = MakeCodecs();
  return codecs;
}

std::string VideoCodecChoicesText() {
  std::string text;
  for (const VideoCodec& codec : VideoCodecs()) {
    text += (text.empty() ? "" : ", ") + codec.name + " (" + codec.summary + "; " +
            Joined(codec.extensions) + ")";
  }
  return text;
}

// Returns ffmpeg's muxer name, which differs from the extension for .mkv. Case is ignored, and a
// file without an extension throws as well.
std::string VideoMuxerOf(const fs::path& file) {
  const std::string extension = LowerExtension(file);
  if (extension == ".mp4") return "mp4";
  if (extension == ".mov") return "mov";
  if (extension == ".webm") return "webm";
  if (extension == ".mkv") return "matroska";
  throw std::invalid_argument(file.string() + ": a video is written as .mp4, .mov, .webm or .mkv");
}

const VideoCodec& ChooseVideoCodec(const std::string& name, const fs::path& file) {
  const std::string extension = LowerExtension(file);
  // Called only for its throw: past this line the extension is one of four, so the last branch of
  // the default below can only mean .mkv.
  VideoMuxerOf(file);  // a known container
  std::string wanted = name;
  if (wanted.empty()) {
    wanted = extension == ".mp4" ? "h264" : extension == ".mov" ? "prores4444"
             : extension == ".webm" ? "vp9" : "ffv1";
  }
  const auto& codecs = VideoCodecs();
  // Names match exactly, so "H264" is refused as unknown.
  const auto found = std::find_if(codecs.begin(), codecs.end(),
                                  [&](const VideoCodec& codec) { return codec.name == wanted; });
  if (found == codecs.end()) {
    throw std::invalid_argument("unknown video codec \"" + wanted + "\"; the codecs are " +
                                VideoCodecChoicesText());
  }
  // A known codec may still not fit the container: "h264" with clip.webm stops here. Each default
  // lists its own extension, so an empty name passes.
  if (std::find(found->extensions.begin(), found->extensions.end(), extension) ==
      found->extensions.end()) {
    throw std::invalid_argument(found->name + " video goes in " + Joined(found->extensions) +
                                " files, not " + extension + " (" + file.string() + ")");
  }
  return *found;
}

}  // namespace host
