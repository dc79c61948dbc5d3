// The codecs `--video` encodes with, each with the containers that hold it,
// whether it keeps alpha, and how the frames reach it: 8-bit sRGB-encoded
// RGBA (straight alpha) converted by ffmpeg with the BT.709 matrix where the
// codec stores YUV, every stream tagged with what it holds (BT.709
// primaries, the sRGB transfer, the matrix and the range), so that players
// and compositors decode the colours the frames have.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace host {

struct VideoCodec {
  std::string name;                     // as --video-codec takes it
  std::string summary;                  // for help texts
  std::vector<std::string> extensions;  // containers that hold it, lower case
  bool alpha = false;                   // whether the video keeps the frames' alpha
  // ffmpeg's arguments after its input: filters, codec, tags.
  std::vector<std::string> arguments;
};

const std::vector<VideoCodec>& VideoCodecs();

// The codec named (empty: the default for the file's extension: .mp4 H.264,
// .mov ProRes 4444, .webm VP9, .mkv FFV1). Throws std::invalid_argument
// saying the choices when the name is unknown, the extension has no default
// or the container cannot hold the codec.
const VideoCodec& ChooseVideoCodec(const std::string& name, const std::filesystem::path& file);

// ffmpeg's muxer for the file's extension (mp4, mov, webm, matroska).
std::string VideoMuxerOf(const std::filesystem::path& file);

// "h264 (H.264, .mp4 .mov .mkv), ..." for help and messages.
std::string VideoCodecChoicesText();

}  // namespace host
