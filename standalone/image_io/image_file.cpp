/*
 * Moves pixels between image files and worlds through OpenImageIO. Reading picks a world depth
 * from the file's format, loads the whole image into an interleaved buffer and spreads it into the
 * world. Writing first checks that the extension suits the depth, then interleaves the world into
 * a buffer and hands it to WriteWhole. Single-channel fields skip the interleaving and go to EXR
 * the same way or to PFM through WritePfm. Failures are thrown as ImageFileError with the path in
 * the message.
 */
#include "standalone/image_io/image_file.h"

#include <OpenImageIO/imageio.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace standalone {
namespace {

namespace OIIO = OIIO_NAMESPACE;

// Straight alpha in both directions (see the header).
constexpr const char* kUnassociatedAlpha = "oiio:UnassociatedAlpha";

std::string Lowercase(std::string text) {
  // The lambda takes an unsigned char because std::tolower is undefined for negative values, which
  // a plain char can hold for non-ASCII bytes.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The largest input, 65535, makes the sum 2147483647, so 32-bit unsigned arithmetic is enough.
// 32768 in the file becomes 16384 in the world.
A_u_short WorldFrom16BitFile(std::uint32_t value) {
  return static_cast<A_u_short>((value * 32768u + 32767u) / 65535u);
}

std::uint16_t FileFrom16BitWorld(std::uint32_t value) {
  // The cap matters only for world values above 32768, whose result would not fit 16 bits. Even
  // 65535 * 65535 + 16384 stays below the 32-bit limit.
  return static_cast<std::uint16_t>(std::min<std::uint32_t>((value * 65535u + 16384u) / 32768u, 65535u));
}

// Chooses the world depth from the stored channel type. Whatever is neither 8-bit nor floating
// point becomes 16-bit, including 32-bit integers, which OpenImageIO scales down when the pixels
// are read as UINT16. ReadImageHeader makes the same choice and must be changed together with
// this.
Depth DepthForFileFormat(OIIO::TypeDesc format) {
  if (format.basetype == OIIO::TypeDesc::UINT8 || format.basetype == OIIO::TypeDesc::INT8) {
    return Depth::k8;
  }
  if (format.is_floating_point()) {
    return Depth::kFloat;
  }
  return Depth::k16;
}

// Copies an interleaved file image of `channels` channels into the world,
// filling what a grey or alpha-less file does not have.
template <typename FileValue, typename Pixel, typename Convert>
void CopyIntoWorld(const std::vector<FileValue>& file, int channels, Pixel full,
                   Convert convert, A_long width, A_long height,
                   Pixel& (OwnedWorld::*pixel)(A_long, A_long), OwnedWorld& world) {
  const bool grey = channels < 3;
  // Two channels mean grey plus alpha, so alpha is at index 1; with four it is at index 3. One or
  // three channels have no alpha, and -1 selects the opaque value.
  const int alpha_channel = channels == 2 ? 1 : (channels >= 4 ? 3 : -1);
  for (A_long y = 0; y < height; ++y) {
    for (A_long x = 0; x < width; ++x) {
      // The cast comes first so that the index is computed in std::size_t and cannot overflow
      // A_long on large images.
      const FileValue* in = &file[(static_cast<std::size_t>(y) * width + x) * channels];
      Pixel& out = (world.*pixel)(x, y);
      out.red = convert(in[0]);
      out.green = convert(in[grey ? 0 : 1]);
      out.blue = convert(in[grey ? 0 : 2]);
      out.alpha = alpha_channel < 0 ? full.alpha : convert(in[alpha_channel]);
    }
  }
}

// Builds the pixel passed as `full` to CopyIntoWorld, which reads only its alpha. The parameter's
// type gives the compiler nothing to deduce from, so callers must name Pixel explicitly.
template <typename Pixel>
Pixel Opaque(decltype(Pixel::alpha) full) {
  Pixel pixel{};
  pixel.alpha = full;
  return pixel;
}

std::unique_ptr<OIIO::ImageOutput> CreateOutput(const std::filesystem::path& path) {
  // Picks a writer by the path's extension; the file itself is not opened until WriteWhole. With
  // no writer object to ask, the error text comes from the library's global geterror.
  auto output = OIIO::ImageOutput::create(path.string());
  if (!output) {
    throw ImageFileError("cannot write " + path.string() + ": " + OIIO::geterror());
  }
  return output;
}

// The spec describes the file, while `format` describes the buffer at `pixels`, which must hold
// the whole image tightly packed.
void WriteWhole(const std::filesystem::path& path, const OIIO::ImageSpec& spec,
                OIIO::TypeDesc format, const void* pixels) {
  auto output = CreateOutput(path);
  // The steps run in order and stop at the first failure. The result of close counts too, because
  // a writer may put out its last data only then.
  if (!output->open(path.string(), spec) || !output->write_image(format, pixels) ||
      !output->close()) {
    throw ImageFileError("cannot write " + path.string() + ": " + output->geterror());
  }
}

// Portable float map, greyscale: this OpenImageIO reads the format but has
// no writer for it. The header's scale is negative for little-endian
// floats; rows run from the bottom up.
void WritePfm(const std::filesystem::path& path, A_long width, A_long height,
              const std::vector<float>& values) {
  std::ofstream file(path, std::ios::binary);
  file << "Pf\n" << width << " " << height << "\n"
       << (std::endian::native == std::endian::little ? "-1.0" : "1.0") << "\n";
  // A field of height 3 is written as rows 2, 1, 0. The values must hold at least width * height
  // floats.
  for (A_long y = height - 1; y >= 0; --y) {
    file.write(reinterpret_cast<const char*>(&values[static_cast<std::size_t>(y) * width]),
               static_cast<std::streamsize>(sizeof(float) * static_cast<std::size_t>(width)));
  }
  // One check at the end is enough: a stream that failed to open or write stays failed, and later
  // writes do nothing.
  if (!file.flush()) {
    throw ImageFileError("cannot write " + path.string());
  }
}

}  // namespace

std::optional<ImageFileType> ImageFileTypeOf(const std::filesystem::path& path) {
  // Only the last extension counts and case is ignored, so "A.PNG" is a PNG; a name without an
  // extension gives nullopt.
  const std::string extension = Lowercase(path.extension().string());
  if (extension == ".png") return ImageFileType::kPng;
  if (extension == ".exr") return ImageFileType::kExr;
  if (extension == ".pfm") return ImageFileType::kPfm;
  return std::nullopt;
}

OwnedWorld ReadImageFile(const std::filesystem::path& path) {
  OIIO::ImageSpec config;
  // Must be set before opening, since the reader takes its configuration from the open call.
  // Without it, colour would arrive multiplied by alpha.
  config.attribute(kUnassociatedAlpha, 1);
  auto input = OIIO::ImageInput::open(path.string(), &config);
  if (!input) {
    throw ImageFileError("cannot read image " + path.string() + ": " + OIIO::geterror());
  }
  const OIIO::ImageSpec& spec = input->spec();
  // Channels past the fourth are ignored; the read below asks only for the first ones.
  const int channels = std::min(spec.nchannels, 4);
  const A_long width = spec.width;
  const A_long height = spec.height;
  if (channels < 1 || width < 1 || height < 1) {
    throw ImageFileError("image " + path.string() + " has no pixels");
  }
  const std::size_t values = static_cast<std::size_t>(width) * height * channels;
  const Depth depth = DepthForFileFormat(spec.format);
  OwnedWorld world = OwnedWorld::Make(width, height, depth);
  // Reads the first subimage at full resolution. OpenImageIO converts the stored type to `format`,
  // so `data` must have room for `values` elements of that type.
  const auto read = [&](OIIO::TypeDesc format, void* data) {
    if (!input->read_image(0, 0, 0, channels, format, data)) {
      throw ImageFileError("cannot read image " + path.string() + ": " + input->geterror());
    }
  };
  switch (depth) {
    case Depth::k8: {
      std::vector<std::uint8_t> file(values);
      read(OIIO::TypeDesc::UINT8, file.data());
      CopyIntoWorld(file, channels, Opaque<PF_Pixel8>(PF_MAX_CHAN8),
                    [](std::uint8_t v) { return static_cast<A_u_char>(v); }, width, height,
                    &OwnedWorld::Pixel8, world);
      break;
    }
    case Depth::k16: {
      std::vector<std::uint16_t> file(values);
      read(OIIO::TypeDesc::UINT16, file.data());
      CopyIntoWorld(file, channels, Opaque<PF_Pixel16>(PF_MAX_CHAN16), WorldFrom16BitFile, width,
                    height, &OwnedWorld::Pixel16, world);
      break;
    }
    case Depth::kFloat: {
      std::vector<float> file(values);
      read(OIIO::TypeDesc::FLOAT, file.data());
      CopyIntoWorld(file, channels, Opaque<PF_PixelFloat>(1.0f), [](float v) { return v; }, width,
                    height, &OwnedWorld::PixelFloat, world);
      break;
    }
  }
  return world;
}

bool CanWriteFrame(ImageFileType type, Depth depth) {
  switch (type) {
    case ImageFileType::kPng:
      return depth == Depth::k8 || depth == Depth::k16;
    case ImageFileType::kExr:
      return depth == Depth::kFloat;
    case ImageFileType::kPfm:
      return false;  // single channel: field dumps only
  }
  return false;
}

void WriteFrameFile(const std::filesystem::path& path, const OwnedWorld& frame) {
  const std::optional<ImageFileType> type = ImageFileTypeOf(path);
  // Tested before any output is created, so a refused frame leaves no file behind. The empty case
  // has to come first because *type needs a value.
  if (!type || !CanWriteFrame(*type, frame.depth())) {
    throw ImageFileError("cannot write " + path.string() +
                         ": frames of 8 or 16 bits go to .png, float frames to .exr");
  }
  const A_long width = frame.width();
  const A_long height = frame.height();
  const std::size_t values = static_cast<std::size_t>(width) * height * 4;
  // Channel order of a file row: red, green, blue, alpha.
  const auto interleave = [&](auto& file, auto read_pixel, auto convert) {
    for (A_long y = 0; y < height; ++y) {
      for (A_long x = 0; x < width; ++x) {
        const auto& pixel = read_pixel(x, y);
        auto* out = &file[(static_cast<std::size_t>(y) * width + x) * 4];
        out[0] = convert(pixel.red);
        out[1] = convert(pixel.green);
        out[2] = convert(pixel.blue);
        out[3] = convert(pixel.alpha);
      }
    }
  };
  // The attribute tells the writer that the colours are straight, so it does not treat them as
  // premultiplied.
  const auto spec_of = [&](OIIO::TypeDesc format) {
    OIIO::ImageSpec spec(width, height, 4, format);
    spec.attribute(kUnassociatedAlpha, 1);
    return spec;
  };
  switch (frame.depth()) {
    case Depth::k8: {
      std::vector<std::uint8_t> file(values);
      interleave(file, [&](A_long x, A_long y) -> const PF_Pixel8& { return frame.Pixel8(x, y); },
                 [](A_u_char v) { return v; });
      WriteWhole(path, spec_of(OIIO::TypeDesc::UINT8), OIIO::TypeDesc::UINT8, file.data());
      break;
    }
    case Depth::k16: {
      std::vector<std::uint16_t> file(values);
      interleave(file, [&](A_long x, A_long y) -> const PF_Pixel16& { return frame.Pixel16(x, y); },
                 FileFrom16BitWorld);
      WriteWhole(path, spec_of(OIIO::TypeDesc::UINT16), OIIO::TypeDesc::UINT16, file.data());
      break;
    }
    case Depth::kFloat: {
      std::vector<float> file(values);
      interleave(file,
                 [&](A_long x, A_long y) -> const PF_PixelFloat& { return frame.PixelFloat(x, y); },
                 [](float v) { return v; });
      WriteWhole(path, spec_of(OIIO::TypeDesc::FLOAT), OIIO::TypeDesc::FLOAT, file.data());
      break;
    }
  }
}

void WriteFieldFile(const std::filesystem::path& path, const FieldImage& field) {
  const std::optional<ImageFileType> type = ImageFileTypeOf(path);
  // An unknown extension is an empty optional, which differs from both types and is therefore
  // refused here too.
  if (type != ImageFileType::kExr && type != ImageFileType::kPfm) {
    throw ImageFileError("cannot write field " + path.string() + ": fields go to .exr or .pfm");
  }
  if (type == ImageFileType::kPfm) {
    WritePfm(path, field.width, field.height, field.values);
    return;
  }
  OIIO::ImageSpec spec(field.width, field.height, 1, OIIO::TypeDesc::FLOAT);
  spec.channelnames = {"Y"};
  WriteWhole(path, spec, OIIO::TypeDesc::FLOAT, field.values.data());
}

}  // namespace standalone
