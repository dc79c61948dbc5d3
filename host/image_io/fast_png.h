// PNG files written with a fast deflate. zlib spends 15 to 30 ms on a
// 1920 x 1080 frame at any of its levels, most of it on the long runs of
// transparent pixels a render leaves; the Intelligent Storage Acceleration
// library's level-1 deflate makes files of about the same size in 2 to 3 ms.
// The files are plain PNG (unfiltered RGBA rows, straight alpha, one zlib
// stream over IDAT chunks) and decode to the same pixels as the image
// library's own PNG files.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "sdk/effect_api.h"

namespace host {

// Writes rows [first, last) of the image as interleaved red, green, blue and
// alpha values, four per pixel, in native byte order. The encoder asks for
// one row at a time.
template <typename Value>
using PngRowFill = std::function<void(A_long first, A_long last, Value* out)>;

// The bytes of an 8-bit or a 16-bit RGBA PNG file of width x height pixels.
// Throws std::runtime_error saying why when it cannot encode one (an empty
// or overlong image, a failing compressor).
std::vector<unsigned char> EncodeFastPng(A_long width, A_long height,
                                         const PngRowFill<std::uint8_t>& fill);
std::vector<unsigned char> EncodeFastPng(A_long width, A_long height,
                                         const PngRowFill<std::uint16_t>& fill);

}  // namespace host
