// Image files in and out of host worlds, through OpenImageIO.
//
// Worlds hold alpha, red, green, blue, straight (not premultiplied); files
// hold red, green, blue, alpha. Every file is read and written with
// OpenImageIO's "oiio:UnassociatedAlpha" attribute set, so that no channel is
// multiplied or divided by alpha on the way: a pixel of alpha 0 keeps its
// colour, and every channel of a written file is exactly the world's value.
//
// 16-bit worlds run from 0 to 32768 while 16-bit files run from 0 to 65535.
// Writing maps v to (v * 65535 + 16384) / 32768 in integers (nearest, halves
// up), so 0 and 32768 become 0 and 65535; reading maps u to
// (u * 32768 + 32767) / 65535 (nearest, halves up). The two are inverse on
// the world's range, so a written 16-bit frame reads back unchanged.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>

#include "standalone/core/host/field_world.h"
#include "standalone/core/host/owned_world.h"

namespace standalone {

class ImageFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// File types chosen by the file name's extension (any case).
enum class ImageFileType {
  kPng,  // 8 or 16 bits per channel
  kExr,  // 32-bit float channels
  kPfm,  // 32-bit float, for field dumps
};

std::optional<ImageFileType> ImageFileTypeOf(const std::filesystem::path& path);

// Reads an image file as a layer: 8-bit files give an 8-bit world, other
// integer files a 16-bit world, half and float files a float world. Grey
// files fill red, green and blue alike; files without alpha are opaque.
// Throws ImageFileError naming the file when it cannot be read.
OwnedWorld ReadImageFile(const std::filesystem::path& path);

// Whether a frame of the given depth can be written to the file type without
// changing a value: PNG holds 8- and 16-bit worlds, EXR float worlds.
bool CanWriteFrame(ImageFileType type, Depth depth);

// Writes a world as an RGBA file whose type follows the extension and whose
// channel format follows the world's depth. Throws ImageFileError when the
// extension is not a frame type, the depth does not fit it (CanWriteFrame),
// or the file cannot be written.
void WriteFrameFile(const std::filesystem::path& path, const OwnedWorld& frame);

// Writes a field as a single-channel float image, EXR or PFM by the
// extension.
void WriteFieldFile(const std::filesystem::path& path, const FieldImage& field);

}  // namespace standalone
