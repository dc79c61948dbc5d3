// Image files in and out of host worlds: PNG files read and written by this
// library itself (libpng and a fast deflate), every other format and
// setting through OpenImageIO, loaded the first time one needs it
// (image_library.h).
//
// Worlds hold alpha, red, green, blue, straight (not premultiplied); files
// hold red, green, blue, alpha. Every file is read with OpenImageIO's
// "oiio:UnassociatedAlpha" attribute set, and straight files are written
// with it, so that no channel is multiplied or divided by alpha on the way: a
// pixel of alpha 0 keeps its colour, and every channel of a straight file is
// exactly the world's value. Premultiplied files are multiplied here, once,
// and marked as associated alpha where the format can say so.
//
// 16-bit worlds run from 0 to 32768 while 16-bit files run from 0 to 65535.
// Writing maps v to (v * 65535 + 16384) / 32768 in integers (nearest, halves
// up), so 0 and 32768 become 0 and 65535; reading maps u to
// (u * 32768 + 32767) / 65535 (nearest, halves up). The two are inverse on
// the world's range, so a written 16-bit frame reads back unchanged.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/core/session/field_world.h"
#include "host/core/session/owned_world.h"
#include "host/image_io/image_file_error.h"
#include "host/image_io/image_format.h"
#include "host/image_io/image_header.h"

namespace host {

// Reads an image file as a layer: 8-bit files give an 8-bit world, other
// integer files a 16-bit world, half and float files a float world. Grey
// files fill red, green and blue alike; files without alpha are opaque.
// Throws ImageFileError naming the file when it cannot be read.
// Before decoding, the header's size is checked against the memory this
// process may still take (MemoryShortError, host/core/pixels/memory_reach.h),
// so that a file declaring a huge size is refused before it is allocated for.
OwnedWorld ReadImageFile(const std::filesystem::path& path);

// ReadImageFile for a layer that many calls will read: a copy-on-write
// world (OwnedWorld::CopyOnWrite), into whose memory file a PNG file of the
// kinds the host decodes itself goes row by row, with no private copy of
// the layer first.
OwnedWorld ReadImageLayer(const std::filesystem::path& path);

// The most bytes ReadImageFile takes for a file of this header: the file's
// decoded values, the file itself (read whole for a PNG) and the layer made
// of them, all held at once.
std::uint64_t ImageDecodeBytes(const ImageHeader& header);

// How a frame goes into its file. The defaults keep every value exactly as
// the world holds it (straight alpha, full float); a program passes the
// format's own convention (ImageFormat::default_alpha) where it wants it.
struct FrameFileOptions {
  AlphaMode alpha = AlphaMode::kStraight;
  std::string compression;  // empty: the format's default_compression
  bool half = false;        // float frames as 16-bit half (EXR)
  // Float files only (float frames, and every frame written to EXR): the
  // colour encoding the frame's values are in ("sRGB" for the
  // display-encoded values an 8-bit layer gives, "linear" for a float
  // layer's); empty: sRGB.
  std::string colorspace;
  // Float files only: convert from `colorspace` into this colour space
  // through OpenImageIO's colour management (empty: none). The file is
  // tagged with what it holds.
  std::string convert_to;
};

// The colour space a float file holds with these options.
std::string FileColorspace(const FrameFileOptions& options);

// A frame encoded as the bytes of a file of `format`; an 8- or 16-bit frame
// goes into an EXR file as floats (b / 255, v / 32768), converted as a float
// frame is. Throws ImageFileError
// naming `name` when the format cannot hold the frame's depth, the alpha
// mode, the compression or a colour space is refused, or encoding fails.
std::vector<unsigned char> EncodeFrame(const OwnedWorld& frame, const ImageFormat& format,
                                       const FrameFileOptions& options, const std::string& name);

// The most bytes EncodeFrame takes for a width x height frame of `depth`
// into `format`: a float copy for an integer frame going into EXR, and the
// encoded file, whose room is reserved at the raw values' size.
std::uint64_t FrameEncodeBytes(A_long width, A_long height, Depth depth, const ImageFormat& format);

// Whether EncodeFrame writes `format` with these options through the image
// library (every format but PNG at the fast compression), which maps the
// library and starts its threads on first use.
bool EncodesThroughLibrary(const ImageFormat& format, const FrameFileOptions& options);

// The same for EncodeField of a width x height field, with the field's
// values read out of its world.
std::uint64_t FieldEncodeBytes(A_long width, A_long height);

// A field (see field_world.h) as the bytes of a single-channel float file.
std::vector<unsigned char> EncodeField(const FieldImage& field, const ImageFormat& format,
                                       const std::string& name);

// Throws ImageFileError when OpenImageIO's colour management cannot convert
// between the colour spaces: saying whether `to` is unknown, and listing the
// known ones that `from` converts into.
void CheckColorConversion(const std::string& from, const std::string& to);

// EncodeFrame / EncodeField to the format the extension names, written
// atomically (host/files/atomic_file.h): `path` shows the earlier file or
// the whole new one, never part of one. Throws ImageFileError.
void WriteFrameFile(const std::filesystem::path& path, const OwnedWorld& frame,
                    const FrameFileOptions& options = {});
void WriteFieldFile(const std::filesystem::path& path, const FieldImage& field);

}  // namespace host
