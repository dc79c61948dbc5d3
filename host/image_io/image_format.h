// The image file types the host writes and reads, one row each: the
// extensions that choose it, the frame depths it holds without changing a
// value, whether it holds field buffers, its alpha convention and its
// compression settings. Every question about a type (and every message that
// lists the choices) is answered from these rows.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/session/owned_world.h"

namespace host {

enum class ImageFileType { kPng, kTiff, kExr, kPfm };

// The PNG compression written by this library's own encoder (fast_png.h);
// the other PNG compressions are zlib levels.
inline constexpr std::string_view kFastPngCompression = "fast";

// How colour relates to alpha in a file: straight (a transparent pixel keeps
// its colour) or premultiplied (associated: colour already multiplied by
// alpha, EXR's convention).
enum class AlphaMode { kStraight, kPremultiplied };

struct ImageFormat {
  ImageFileType type;
  std::string_view name;                     // "PNG"
  std::vector<std::string_view> extensions;  // lower case, first preferred
  std::vector<Depth> frame_depths;           // empty: no frames
  bool holds_fields;                         // one float channel
  bool holds_half;                           // float frames as 16-bit half
  AlphaMode default_alpha;
  std::vector<AlphaMode> alpha_modes;  // what --alpha may choose
  std::string_view default_compression;
  // Compression choices as shown to a user, and the test of a value.
  std::string_view compression_choices;
  bool (*accepts_compression)(std::string_view value);
  const char* library_name;  // OpenImageIO's format name; null: written here

  bool HoldsFrames(Depth depth) const;
  bool AllowsAlpha(AlphaMode mode) const;
};

std::span<const ImageFormat> ImageFormats();

// The row chosen by the file name's extension (any case), or null.
const ImageFormat* FormatOfPath(const std::filesystem::path& path);

// ".png, .tif, .tiff": the extensions of every row that holds frames of
// this depth (or fields), for messages.
std::string FrameExtensionsText(Depth depth);
std::string FieldExtensionsText();

std::string_view AlphaModeName(AlphaMode mode);  // "straight", "premultiplied"

}  // namespace host
