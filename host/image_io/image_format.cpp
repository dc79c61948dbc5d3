/*
 * Keeps one constant table with a row per file type, and answers lookups and builds the lists of
 * extensions by scanning it. FormatOfPath turns a path into a row, which then tells what depths,
 * alpha modes and compression names it takes. The table is built on first use and not changed
 * afterwards, so pointers and spans into it stay valid while the program runs and threads may read
 * it together. Row order is also the order of the extensions in messages.
 */
#include "host/image_io/image_format.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

namespace host {
namespace {

// from_chars skips no spaces and accepts no plus sign, and the check on `end` refuses trailing
// text such as "6x". "10" and "-1" parse but fail the range, while "06" passes as 6.
bool IsZlibLevel(std::string_view value) {
  int level = -1;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), level);
  return !value.empty() && error == std::errc() && end == value.data() + value.size() &&
         level >= 0 && level <= 9;
}

bool IsPngCompression(std::string_view value) {
  return value == kFastPngCompression || IsZlibLevel(value);
}

template <std::size_t N>
bool IsOneOf(std::string_view value, const std::array<std::string_view, N>& names) {
  // The match is exact and minds case: "ZIP" is refused where "zip" is taken.
  return std::find(names.begin(), names.end(), value) != names.end();
}

// Lossless ones only: every file decodes to the frame's exact values.
constexpr std::array<std::string_view, 5> kExrCompressions = {"none", "rle", "zip", "zips", "piz"};
constexpr std::array<std::string_view, 4> kTiffCompressions = {"none", "lzw", "zip", "packbits"};

bool IsExrCompression(std::string_view value) { return IsOneOf(value, kExrCompressions); }
bool IsTiffCompression(std::string_view value) { return IsOneOf(value, kTiffCompressions); }
bool IsNoCompression(std::string_view value) { return value == "none"; }

// PNG: unfiltered rows through the fast deflate (fast_png.h) by default; a
// zlib level goes through the image library instead, unfiltered too. EXR:
// zips (one scanline per block) is lossless, quick to write and spreads over
// the library's threads. PFM stores raw floats.
const std::vector<ImageFormat>& Rows() {
  // Rows are filled by position, so their order must follow the fields of ImageFormat; the two
  // bare bools are holds_fields, then holds_half, and swapping them would still compile. Each
  // default_compression must pass the row's own accepts_compression, and each default_alpha must
  // be among its alpha_modes.
  static const std::vector<ImageFormat> rows = {
      {ImageFileType::kPng,
       "PNG",
       {".png"},
       {Depth::k8, Depth::k16},
       false,
       false,
       AlphaMode::kStraight,
       {AlphaMode::kStraight},
       kFastPngCompression,
       "fast or a zlib level 0 to 9",
       &IsPngCompression,
       "png"},
      {ImageFileType::kTiff,
       "TIFF",
       {".tif", ".tiff"},
       {Depth::k8, Depth::k16, Depth::kFloat},
       false,
       false,
       AlphaMode::kStraight,
       {AlphaMode::kStraight, AlphaMode::kPremultiplied},
       "zip",
       "none, lzw, zip or packbits",
       &IsTiffCompression,
       "tiff"},
      {ImageFileType::kExr,
       "OpenEXR",
       {".exr"},
       // 8- and 16-bit frames too: EXR files always hold floats.
       {Depth::k8, Depth::k16, Depth::kFloat},
       true,
       true,
       AlphaMode::kPremultiplied,
       {AlphaMode::kPremultiplied, AlphaMode::kStraight},
       "zips",
       "none, rle, zip, zips or piz",
       &IsExrCompression,
       "openexr"},
      {ImageFileType::kPfm,
       "portable float map",
       {".pfm"},
       {},
       true,
       false,
       AlphaMode::kStraight,
       {AlphaMode::kStraight},
       "none",
       "none",
       &IsNoCompression,
       nullptr},
  };
  return rows;
}

// `wanted` is a plain function pointer, so the lambdas passed in cannot capture; that is why the
// depth travels as an argument. Frames of Depth::k8 give ".png, .tif, .tiff, .exr".
std::string JoinExtensions(bool (*wanted)(const ImageFormat&, Depth), Depth depth) {
  std::string text;
  for (const ImageFormat& format : Rows()) {
    if (!wanted(format, depth)) continue;
    for (std::string_view extension : format.extensions) {
      if (!text.empty()) text += ", ";
      text += extension;
    }
  }
  return text;
}

}  // namespace

bool ImageFormat::HoldsFrames(Depth depth) const {
  return std::find(frame_depths.begin(), frame_depths.end(), depth) != frame_depths.end();
}

bool ImageFormat::AllowsAlpha(AlphaMode mode) const {
  return std::find(alpha_modes.begin(), alpha_modes.end(), mode) != alpha_modes.end();
}

std::span<const ImageFormat> ImageFormats() { return Rows(); }

const ImageFormat* FormatOfPath(const std::filesystem::path& path) {
  // Only the last extension counts, dot included. A name without one, or a bare ".png", gives an
  // empty string, which matches no row.
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const ImageFormat& format : Rows()) {
    if (std::find(format.extensions.begin(), format.extensions.end(), extension) !=
        format.extensions.end()) {
      return &format;
    }
  }
  return nullptr;
}

std::string FrameExtensionsText(Depth depth) {
  return JoinExtensions([](const ImageFormat& f, Depth d) { return f.HoldsFrames(d); }, depth);
}

std::string FieldExtensionsText() {
  // The lambda ignores its depth, so Depth::k8 only fills the parameter; the result is ".exr,
  // .pfm".
  return JoinExtensions([](const ImageFormat& f, Depth) { return f.holds_fields; }, Depth::k8);
}

std::string_view AlphaModeName(AlphaMode mode) {
  return mode == AlphaMode::kStraight ? "straight" : "premultiplied";
}

}  // namespace host
