#include "host/image_io/image_file.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "host/core/pixels/memory_reach.h"
#include "host/core/session/pixel_convert.h"
#include "host/files/atomic_file.h"
#include "host/image_io/fast_png.h"
#include "host/image_io/image_library.h"
#include "host/image_io/png_file.h"
#include "host/image_io/png_rows.h"

namespace host {
namespace {

A_u_short WorldFrom16BitFile(std::uint32_t value) {
  return static_cast<A_u_short>((value * 32768u + 32767u) / 65535u);
}

std::uint16_t FileFrom16BitWorld(std::uint32_t value) {
  return static_cast<std::uint16_t>(
      std::min<std::uint32_t>((value * 65535u + 16384u) / 32768u, 65535u));
}

// Copies an interleaved file image of `channels` channels into the world,
// filling what a grey or alpha-less file does not have. Row by row through
// rowbytes: the layer is copied before any frame can start, so this runs
// while every other core waits.
template <typename FileValue, typename Pixel, typename Convert>
void CopyIntoWorld(const FileValue* file, int channels, Pixel full, Convert convert,
                   A_long width, A_long height, OwnedWorld& world) {
  const bool grey = channels < 3;
  const int alpha_channel = channels == 2 ? 1 : (channels >= 4 ? 3 : -1);
  PF_EffectWorld& record = *world.world();
  for (A_long y = 0; y < height; ++y) {
    const FileValue* in = file + static_cast<std::size_t>(y) * width * channels;
    Pixel* out = reinterpret_cast<Pixel*>(static_cast<char*>(record.data) +
                                          static_cast<std::ptrdiff_t>(y) * record.rowbytes);
    for (A_long x = 0; x < width; ++x, in += channels, ++out) {
      out->red = convert(in[0]);
      out->green = convert(in[grey ? 0 : 1]);
      out->blue = convert(in[grey ? 0 : 2]);
      out->alpha = alpha_channel < 0 ? full.alpha : convert(in[alpha_channel]);
    }
  }
}

// One row of a PNG file's samples (bytes, or big-endian pairs at 16 bits)
// into the world's row, as CopyIntoWorld converts libpng's values; the
// row's padding is zeroed, as a cleared world's is.
template <int kChannels, typename Pixel>
void PngRowIntoWorld(const std::uint8_t* samples, A_long width, A_long rowbytes, Pixel* out) {
  constexpr bool kWide = sizeof(Pixel) == sizeof(PF_Pixel16);
  const auto value = [](const std::uint8_t* at) {
    if constexpr (kWide) {
      return static_cast<A_u_short>(WorldFrom16BitFile(std::uint32_t{at[0]} << 8 | at[1]));
    } else {
      return static_cast<A_u_char>(at[0]);
    }
  };
  constexpr std::size_t kStep = kWide ? 2 : 1;
  for (A_long x = 0; x < width; ++x, samples += kChannels * kStep) {
    Pixel& pixel = out[x];
    pixel.red = value(samples);
    pixel.green = value(samples + (kChannels >= 3 ? kStep : 0));
    pixel.blue = value(samples + (kChannels >= 3 ? 2 * kStep : 0));
    if constexpr (kChannels == 2 || kChannels == 4) {
      pixel.alpha = value(samples + (kChannels - 1) * kStep);
    } else {
      pixel.alpha = kWide ? PF_MAX_CHAN16 : PF_MAX_CHAN8;
    }
  }
  const std::size_t used = static_cast<std::size_t>(width) * sizeof(Pixel);
  std::memset(reinterpret_cast<char*>(out) + used, 0, static_cast<std::size_t>(rowbytes) - used);
}

template <typename Pixel>
void PngRowIntoWorld(int channels, const std::uint8_t* samples, A_long width, A_long rowbytes,
                     Pixel* out) {
  switch (channels) {
    case 1: return PngRowIntoWorld<1>(samples, width, rowbytes, out);
    case 2: return PngRowIntoWorld<2>(samples, width, rowbytes, out);
    case 3: return PngRowIntoWorld<3>(samples, width, rowbytes, out);
    default: return PngRowIntoWorld<4>(samples, width, rowbytes, out);
  }
}

// Rows written straight into an ordinary world (CopyOnWriteRows writes
// them into a copy-on-write one).
class WorldRows {
 public:
  WorldRows(A_long width, A_long height, Depth depth)
      : world_(OwnedWorld::Make(width, height, depth, InitialPixels::kUnset, nullptr)) {}
  A_long rowbytes() const { return world_.rowbytes(); }
  std::byte* Row(A_long y) {
    return static_cast<std::byte*>(world_.world()->data) +
           static_cast<std::ptrdiff_t>(y) * world_.rowbytes();
  }
  OwnedWorld Finish() { return std::move(world_); }

 private:
  OwnedWorld world_;
};

// A PNG layer of the kinds this host decodes itself (png_rows.h), each row
// straight into the world `Rows` makes; nullopt when the file is left to
// libpng.
template <typename Rows>
std::optional<OwnedWorld> ReadCommonPng(const std::filesystem::path& path) {
  std::optional<Rows> rows;
  PngRowsLayout layout;
  const bool read = ReadPngRows(
      path,
      [&](const PngRowsLayout& declared) {
        layout = declared;
        rows.emplace(static_cast<A_long>(layout.width), static_cast<A_long>(layout.height),
                     layout.bit_depth == 16 ? Depth::k16 : Depth::k8);
      },
      [&](long long y, const std::uint8_t* samples) {
        std::byte* out = rows->Row(static_cast<A_long>(y));
        const A_long width = static_cast<A_long>(layout.width);
        if (layout.bit_depth == 16) {
          PngRowIntoWorld(layout.channels, samples, width, rows->rowbytes(),
                          reinterpret_cast<PF_Pixel16*>(out));
        } else {
          PngRowIntoWorld(layout.channels, samples, width, rows->rowbytes(),
                          reinterpret_cast<PF_Pixel8*>(out));
        }
      });
  if (!read) return std::nullopt;
  return rows->Finish();
}

template <typename Pixel>
Pixel Opaque(decltype(Pixel::alpha) full) {
  Pixel pixel{};
  pixel.alpha = full;
  return pixel;
}

[[noreturn]] void Refuse(const std::string& name, const std::string& why) {
  throw ImageFileError("cannot write " + name + ": " + why);
}

// Row y of a world's pixels as an array of `Pixel` (rows are padded, so
// they are addressed through rowbytes, never by width).
template <typename Pixel>
const Pixel* Row(const OwnedWorld& world, A_long y) {
  const PF_EffectWorld& record = world.world();
  return reinterpret_cast<const Pixel*>(static_cast<const char*>(record.data) +
                                        static_cast<std::ptrdiff_t>(y) * record.rowbytes);
}

// Straight or premultiplied channels of one pixel at each depth, in the
// file's channel order (red, green, blue, alpha).
struct Convert8 {
  bool premultiply;
  void operator()(const PF_Pixel8& p, std::uint8_t* out) const {
    const auto scale = [&](A_u_char c) {
      // Nearest of c * a / 255: 255 is odd, so no value lies halfway.
      return premultiply ? static_cast<std::uint8_t>((unsigned{c} * p.alpha + 127u) / 255u) : c;
    };
    out[0] = scale(p.red);
    out[1] = scale(p.green);
    out[2] = scale(p.blue);
    out[3] = p.alpha;
  }
};

struct Convert16 {
  bool premultiply;
  void operator()(const PF_Pixel16& p, std::uint16_t* out) const {
    const auto scale = [&](A_u_short c) {
      // Nearest of c * a / 32768 (halves up), then onto the file's range.
      const std::uint32_t v =
          premultiply ? (std::uint32_t{c} * p.alpha + 16384u) / 32768u : std::uint32_t{c};
      return FileFrom16BitWorld(v);
    };
    out[0] = scale(p.red);
    out[1] = scale(p.green);
    out[2] = scale(p.blue);
    out[3] = FileFrom16BitWorld(p.alpha);
  }
};

struct ConvertFloat {
  bool premultiply;
  void operator()(const PF_PixelFloat& p, float* out) const {
    const float a = premultiply ? p.alpha : 1.0f;
    out[0] = premultiply ? p.red * a : p.red;
    out[1] = premultiply ? p.green * a : p.green;
    out[2] = premultiply ? p.blue * a : p.blue;
    out[3] = p.alpha;
  }
};

// Rows [first, last) of the frame as interleaved file values, converted a
// row at a time from the world's row pointers.
template <typename Pixel, typename FileValue, typename Convert>
void InterleaveRows(const OwnedWorld& frame, A_long first, A_long last, Convert convert,
                    FileValue* out) {
  const A_long width = frame.width();
  for (A_long y = first; y < last; ++y) {
    const Pixel* in = Row<Pixel>(frame, y);
    FileValue* row = out + static_cast<std::size_t>(y - first) * width * 4;
    for (A_long x = 0; x < width; ++x) {
      convert(in[x], row + static_cast<std::size_t>(x) * 4);
    }
  }
}

// The straight 8-bit case, every frame's default PNG: each pixel's four
// bytes only move, alpha from first to last, so a pixel read as one
// little-endian word is the file's word rotated by a byte, which the
// compiler does for several pixels in one shuffle (Convert8 takes the same
// bytes a channel at a time, some 4 % of a one-core frame).
void InterleaveStraight8(const OwnedWorld& frame, A_long first, A_long last, std::uint8_t* out) {
  if constexpr (std::endian::native != std::endian::little) {
    InterleaveRows<PF_Pixel8>(frame, first, last, Convert8{false}, out);
  } else {
    static_assert(sizeof(PF_Pixel8) == 4 && offsetof(PF_Pixel8, alpha) == 0 &&
                  offsetof(PF_Pixel8, red) == 1 && offsetof(PF_Pixel8, blue) == 3);
    const A_long width = frame.width();
    for (A_long y = first; y < last; ++y) {
      const auto* in = reinterpret_cast<const unsigned char*>(Row<PF_Pixel8>(frame, y));
      std::uint8_t* row = out + static_cast<std::size_t>(y - first) * width * 4;
      for (A_long x = 0; x < width; ++x) {
        std::uint32_t word;
        std::memcpy(&word, in + static_cast<std::size_t>(x) * 4, 4);
        word = std::rotr(word, 8);
        std::memcpy(row + static_cast<std::size_t>(x) * 4, &word, 4);
      }
    }
  }
}

// Rows [first, last) of an 8-bit frame as the file's bytes.
void Interleave8(const OwnedWorld& frame, A_long first, A_long last, bool premultiply,
                 std::uint8_t* out) {
  if (premultiply) {
    InterleaveRows<PF_Pixel8>(frame, first, last, Convert8{true}, out);
  } else {
    InterleaveStraight8(frame, first, last, out);
  }
}

// Encodes through the image library; fill(first, last, values) writes rows
// [first, last) of `FileValue`s, four a pixel.
template <typename FileValue, typename Fill>
std::vector<unsigned char> EncodeWithLibrary(const LibraryFileSpec& spec, FileValues handed,
                                             Fill fill, const std::string& name) {
  return TheImageLibrary().encode(
      spec, handed,
      [&](long long first, long long last, void* out) {
        fill(static_cast<A_long>(first), static_cast<A_long>(last), static_cast<FileValue*>(out));
      },
      name);
}

// Portable float map, greyscale: this OpenImageIO reads the format but has
// no writer for it. The header's scale is negative for little-endian
// floats; rows run from the bottom up.
std::vector<unsigned char> EncodePfm(A_long width, A_long height,
                                     const std::vector<float>& values) {
  const std::string header = "Pf\n" + std::to_string(width) + " " + std::to_string(height) + "\n" +
                             (std::endian::native == std::endian::little ? "-1.0" : "1.0") + "\n";
  std::vector<unsigned char> bytes(header.begin(), header.end());
  const std::size_t row_bytes = sizeof(float) * static_cast<std::size_t>(width);
  bytes.resize(header.size() + row_bytes * static_cast<std::size_t>(height));
  unsigned char* out = bytes.data() + header.size();
  for (A_long y = height - 1; y >= 0; --y, out += row_bytes) {
    std::memcpy(out, &values[static_cast<std::size_t>(y) * width], row_bytes);
  }
  return bytes;
}

void WriteBytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes) {
  try {
    WriteFileAtomically(path, bytes);
  } catch (const FileWriteError& error) {
    throw ImageFileError(error.what());
  }
}

// Names that differ only in case are one colour space to the library.
bool SameColorspace(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

const ImageFormat& RequireFormat(const std::filesystem::path& path, const char* what,
                                 std::string (*extensions)()) {
  const ImageFormat* format = FormatOfPath(path);
  if (format == nullptr) {
    Refuse(path.string(), std::string(what) + " go to " + extensions());
  }
  return *format;
}

}  // namespace

std::uint64_t ImageDecodeBytes(const ImageHeader& header) {
  // Sides no world can have (a header may declare up to 2^31) need more
  // than any machine holds; below that the sums cannot overflow.
  constexpr long long kLargestSide = 1 << 24;
  if (header.width < 0 || header.height < 0 || header.width > kLargestSide ||
      header.height > kLargestSide) {
    return std::numeric_limits<std::uint64_t>::max();
  }
  // At most four channels of the layer's own channel size, and a PNG row's
  // filter byte. The host's own PNG reader holds the file whole besides,
  // which is at most about that size again (deflate's stored blocks).
  const std::uint64_t values =
      static_cast<std::uint64_t>(header.width) * static_cast<std::uint64_t>(header.height) *
          static_cast<std::uint64_t>(BytesPerPixel(header.depth)) +
      static_cast<std::uint64_t>(header.height);
  return 2 * values + OwnedWorld::BytesFor(static_cast<A_long>(header.width),
                                           static_cast<A_long>(header.height), header.depth);
}

namespace {

// Each encoder reserves room for the raw file values up front (the fast PNG
// writer a little more for deflate's worst case) and hands rows over in
// blocks of at most a megabyte. Through the image library the codecs keep
// buffers of their own besides (a TIFF file is also written into a memory
// file, then copied out): measured, less than twice the raw values again.
std::uint64_t EncodedFileBytes(std::uint64_t raw, ImageFileType type) {
  constexpr std::uint64_t kBlocksAndHeaders = 1u << 20;
  return (type == ImageFileType::kPng ? raw + raw / 1024 : 3 * raw) + kBlocksAndHeaders;
}

}  // namespace

std::uint64_t FrameEncodeBytes(A_long width, A_long height, Depth depth, const ImageFormat& format) {
  const bool to_float = format.type == ImageFileType::kExr && depth != Depth::kFloat;
  const Depth values = to_float ? Depth::kFloat : depth;
  // Four channels a pixel and a filter byte a row, at the values' size.
  const std::uint64_t raw = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) *
                                static_cast<std::uint64_t>(BytesPerPixel(values)) +
                            static_cast<std::uint64_t>(height);
  return (to_float ? OwnedWorld::BytesFor(width, height, Depth::kFloat) : 0) +
         EncodedFileBytes(raw, format.type);
}

bool EncodesThroughLibrary(const ImageFormat& format, const FrameFileOptions& options) {
  const std::string_view compression =
      options.compression.empty() ? format.default_compression : options.compression;
  return format.type != ImageFileType::kPng || compression != kFastPngCompression;
}

std::uint64_t FieldEncodeBytes(A_long width, A_long height) {
  // The values read out of the field's world, then written as a TIFF or a
  // portable float map at most.
  const std::uint64_t values = static_cast<std::uint64_t>(width) *
                               static_cast<std::uint64_t>(height) * sizeof(float);
  return values + EncodedFileBytes(values, ImageFileType::kTiff);
}

namespace {

// Refuses a file whose declared size the process cannot decode.
void CheckDecodeFits(const std::filesystem::path& path) {
  const ImageHeader header = ReadImageHeader(path);
  CheckAllocationFits(ImageDecodeBytes(header),
                      "image " + path.string() + " (" + std::to_string(header.width) + " x " +
                          std::to_string(header.height) + " pixels at " +
                          std::to_string(BitDepthOf(header.depth)) + " bits)");
}

// ReadImageFile once the size is checked.
OwnedWorld DecodeImageFile(const std::filesystem::path& path) {
  const bool png = IsPngFile(path);
  if (png) {
    if (std::optional<OwnedWorld> world = ReadCommonPng<WorldRows>(path)) return std::move(*world);
  }
  const DecodedImage file = png ? ReadPngFile(path) : TheImageLibrary().read_image(path);
  const A_long width = static_cast<A_long>(file.width);
  const A_long height = static_cast<A_long>(file.height);
  const int channels = file.channels;
  OwnedWorld world = OwnedWorld::Make(width, height, file.depth);
  switch (file.depth) {
    case Depth::k8:
      CopyIntoWorld(
          reinterpret_cast<const std::uint8_t*>(file.bytes.data()), channels,
          Opaque<PF_Pixel8>(PF_MAX_CHAN8), [](std::uint8_t v) { return static_cast<A_u_char>(v); },
          width, height, world);
      break;
    case Depth::k16:
      CopyIntoWorld(reinterpret_cast<const std::uint16_t*>(file.bytes.data()), channels,
                    Opaque<PF_Pixel16>(PF_MAX_CHAN16), WorldFrom16BitFile, width, height,
                    world);
      break;
    case Depth::kFloat:
      CopyIntoWorld(
          reinterpret_cast<const float*>(file.bytes.data()), channels, Opaque<PF_PixelFloat>(1.0f),
          [](float v) { return v; }, width, height, world);
      break;
  }
  return world;
}

}  // namespace

OwnedWorld ReadImageFile(const std::filesystem::path& path) {
  CheckDecodeFits(path);
  return DecodeImageFile(path);
}

OwnedWorld ReadImageLayer(const std::filesystem::path& path) {
  CheckDecodeFits(path);
  if (IsPngFile(path)) {
    if (std::optional<OwnedWorld> layer = ReadCommonPng<CopyOnWriteRows>(path)) {
      return std::move(*layer);
    }
  }
  return OwnedWorld::CopyOnWrite(DecodeImageFile(path));
}

std::string FileColorspace(const FrameFileOptions& options) {
  if (!options.convert_to.empty()) return options.convert_to;
  return options.colorspace.empty() ? "sRGB" : options.colorspace;
}

std::vector<unsigned char> EncodeFrame(const OwnedWorld& frame, const ImageFormat& format,
                                       const FrameFileOptions& options, const std::string& name) {
  const Depth depth = frame.depth();
  if (!format.HoldsFrames(depth)) {
    Refuse(name, "frames of render.depth " + std::to_string(BitDepthOf(depth)) + " go to " +
                     FrameExtensionsText(depth));
  }
  if (!format.AllowsAlpha(options.alpha)) {
    Refuse(name, std::string(format.name) + " files hold " +
                     std::string(AlphaModeName(format.default_alpha)) + " alpha only");
  }
  const std::string compression =
      options.compression.empty() ? std::string(format.default_compression) : options.compression;
  if (!format.accepts_compression(compression)) {
    Refuse(name, "compression \"" + compression + "\" for " + std::string(format.name) +
                     ": expected " + std::string(format.compression_choices));
  }
  if (options.half && !format.holds_half) {
    Refuse(name, std::string(format.name) + " files hold no half floats");
  }
  if (depth != Depth::kFloat && format.type == ImageFileType::kExr) {
    return EncodeFrame(ConvertDepth(frame, Depth::kFloat), format, options, name);
  }
  if (depth != Depth::kFloat && (options.half || !options.convert_to.empty())) {
    Refuse(name, "half floats and colour-space conversion are for float files");
  }
  const bool premultiply = options.alpha == AlphaMode::kPremultiplied;
  const auto spec_of = [&](FileValues stored) {
    LibraryFileSpec spec;
    spec.type = format.type;
    spec.library_name = format.library_name;
    spec.width = frame.width();
    spec.height = frame.height();
    spec.stored = stored;
    spec.straight_alpha = !premultiply;
    spec.compression = compression;
    return spec;
  };
  if (format.type == ImageFileType::kPng && compression == kFastPngCompression) {
    try {
      if (depth == Depth::k8) {
        return EncodeFastPng(frame.width(), frame.height(),
                             [&](A_long first, A_long last, std::uint8_t* out) {
                               Interleave8(frame, first, last, premultiply, out);
                             });
      }
      return EncodeFastPng(frame.width(), frame.height(),
                           [&](A_long first, A_long last, std::uint16_t* out) {
                             InterleaveRows<PF_Pixel16>(frame, first, last,
                                                        Convert16{premultiply}, out);
                           });
    } catch (const std::runtime_error& e) {
      Refuse(name, e.what());
    }
  }
  switch (depth) {
    case Depth::k8:
      return EncodeWithLibrary<std::uint8_t>(
          spec_of(FileValues::k8), FileValues::k8,
          [&](A_long first, A_long last, std::uint8_t* out) {
            Interleave8(frame, first, last, premultiply, out);
          },
          name);
    case Depth::k16:
      return EncodeWithLibrary<std::uint16_t>(
          spec_of(FileValues::k16), FileValues::k16,
          [&](A_long first, A_long last, std::uint16_t* out) {
            InterleaveRows<PF_Pixel16>(frame, first, last, Convert16{premultiply}, out);
          },
          name);
    case Depth::kFloat: {
      const std::string from = options.colorspace.empty() ? "sRGB" : options.colorspace;
      const std::string to = FileColorspace(options);
      const bool convert = !SameColorspace(from, to);
      LibraryFileSpec spec = spec_of(options.half ? FileValues::kHalf : FileValues::kFloat);
      spec.colorspace = to;
      return EncodeWithLibrary<float>(
          spec, FileValues::kFloat,
          [&](A_long first, A_long last, float* out) {
            // Straight values first, so that a colour conversion sees
            // colour unscaled by alpha; premultiplied after it.
            InterleaveRows<PF_PixelFloat>(frame, first, last, ConvertFloat{false}, out);
            const std::size_t values = static_cast<std::size_t>(last - first) * frame.width() * 4;
            if (convert) {
              TheImageLibrary().convert_colors(out, frame.width(), last - first, from, to, name);
            }
            if (premultiply) {
              for (std::size_t i = 0; i < values; i += 4) {
                out[i] *= out[i + 3];
                out[i + 1] *= out[i + 3];
                out[i + 2] *= out[i + 3];
              }
            }
          },
          name);
    }
  }
  Refuse(name, "unknown depth");
}

std::vector<unsigned char> EncodeField(const FieldImage& field, const ImageFormat& format,
                                       const std::string& name) {
  if (!format.holds_fields) {
    Refuse(name, "fields go to " + FieldExtensionsText());
  }
  if (format.library_name == nullptr) {
    return EncodePfm(field.width, field.height, field.values);
  }
  LibraryFileSpec spec;
  spec.type = format.type;
  spec.library_name = format.library_name;
  spec.width = field.width;
  spec.height = field.height;
  spec.channels = 1;
  spec.channel_names = {"Y"};
  spec.stored = FileValues::kFloat;
  spec.compression = format.default_compression;
  return EncodeWithLibrary<float>(
      spec, FileValues::kFloat,
      [&](A_long first, A_long last, float* out) {
        std::copy(field.values.begin() + static_cast<std::ptrdiff_t>(first) * field.width,
                  field.values.begin() + static_cast<std::ptrdiff_t>(last) * field.width, out);
      },
      name);
}

void CheckColorConversion(const std::string& from, const std::string& to) {
  const ImageLibrary& library = TheImageLibrary();
  const auto converts = [&](const std::string& into) {
    std::vector<float> pixel = {0.5f, 0.5f, 0.5f, 1.0f};
    try {
      library.convert_colors(pixel.data(), 1, 1, from, into, "a test pixel");
      return true;
    } catch (const ImageFileError&) {
      return false;
    }
  };
  if (converts(to)) return;
  // The library's own answer names its configuration's internals; say which
  // names would do instead.
  const auto same = [](const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      return std::tolower(static_cast<unsigned char>(x)) ==
             std::tolower(static_cast<unsigned char>(y));
    });
  };
  bool known = false;
  std::vector<std::string> into;
  for (const std::string& name : library.colorspace_names()) {
    known = known || same(name, to);
    if (converts(name)) into.push_back(name);
  }
  constexpr std::size_t kShown = 12;
  std::string list;
  for (std::size_t i = 0; i < into.size() && i < kShown; ++i) {
    list += (i == 0 ? "" : i + 1 == into.size() ? " or " : ", ") + into[i];
  }
  if (into.size() > kShown) list += " and " + std::to_string(into.size() - kShown) + " more";
  if (into.empty()) list = "none";
  throw ImageFileError(known ? "cannot convert the layer's " + from + " values into " + to +
                                   "; they convert into " + list
                             : "unknown colour encoding \"" + to + "\"; the known ones that the "
                               "layer's " + from + " values convert into: " + list +
                                   " (an OCIO configuration named by $OCIO adds its own)");
}

void WriteFrameFile(const std::filesystem::path& path, const OwnedWorld& frame,
                    const FrameFileOptions& options) {
  const ImageFormat& format = RequireFormat(path, "frames", [] {
    return FrameExtensionsText(Depth::k8) + " (8 bits), " + FrameExtensionsText(Depth::kFloat) +
           " (float)";
  });
  WriteBytes(path, EncodeFrame(frame, format, options, path.string()));
}

void WriteFieldFile(const std::filesystem::path& path, const FieldImage& field) {
  const ImageFormat& format = RequireFormat(path, "fields", &FieldExtensionsText);
  WriteBytes(path, EncodeField(field, format, path.string()));
}

}  // namespace host
