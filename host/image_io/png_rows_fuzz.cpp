// libFuzzer target: the host's own PNG reader (png_rows.h) on arbitrary
// files. Reading a file is expected to end in a layer or in leaving the
// file to libpng; anything else (an exception, a sanitizer report, a crash)
// is a finding, and so is a file the reader takes whose samples libpng
// reads otherwise or refuses: the reader promises libpng's result on every
// file it takes.
//
// A mutated file rarely keeps its check sums, and the reader stops at the
// first chunk whose sum fails; so the check sums of each input's chunks are
// set right before it is read, which lets the fuzzer reach the header's
// checks, the inflater and the row filters. Declared layouts past a few
// million samples stop at the start, as the render's memory plan stops them
// from the header before any read.
#include <isa-l/crc.h>
#include <png.h>
#include <sys/mman.h>
#include <unistd.h>

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/image_io/png_rows.h"

namespace {

constexpr long long kMaxFuzzSamples = 1 << 22;

struct TooLarge {};

std::uint32_t BigEndian32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 |
         std::uint32_t{p[3]};
}

// Walks the chunks after the signature and writes each one's check sum
// over its type and data, as long as the chunk fits in the file.
void SetCheckSums(std::vector<std::uint8_t>& file) {
  std::size_t at = 8;
  while (file.size() >= at + 12) {
    const std::uint32_t length = BigEndian32(&file[at]);
    if (file.size() - at - 12 < length) return;
    const std::uint32_t sum = crc32_gzip_refl(0, &file[at + 4], length + 4);
    std::uint8_t* stored = &file[at + 8 + length];
    for (int i = 0; i < 4; ++i) stored[i] = static_cast<std::uint8_t>(sum >> (24 - 8 * i));
    at += 12 + static_cast<std::size_t>(length);
  }
}

struct MemoryFile {
  const std::vector<std::uint8_t>* bytes;
  std::size_t at = 0;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
  auto* file = static_cast<MemoryFile*>(png_get_io_ptr(png));
  if (file->bytes->size() - file->at < count) png_error(png, "read past the end");
  std::memcpy(out, file->bytes->data() + file->at, count);
  file->at += count;
}

// The rows libpng reads from the file, samples as stored (16 bits
// big-endian), one after another; empty when libpng refuses the file.
std::vector<std::uint8_t> LibpngSamples(const std::vector<std::uint8_t>& bytes) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  MemoryFile file{&bytes};
  std::vector<std::uint8_t> samples;
  std::vector<png_bytep> rows;
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_set_read_fn(png, &file, &ReadFromMemory);
    png_read_info(png, info);
    const png_size_t row_bytes = png_get_rowbytes(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    samples.resize(row_bytes * height);
    for (png_uint_32 y = 0; y < height; ++y) rows.push_back(samples.data() + y * row_bytes);
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
  } else {
    samples.clear();
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return samples;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> file(data, data + size);
  SetCheckSums(file);
  // The reader takes a path; a memory file spares the disk.
  const int fd = memfd_create("png-rows-fuzz", MFD_CLOEXEC);
  if (fd < 0) return 0;
  const bool written =
      file.empty() || write(fd, file.data(), file.size()) == static_cast<ssize_t>(file.size());
  if (written) {
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    long long row_bytes = 0;
    std::vector<std::uint8_t> samples;
    try {
      const bool taken = host::ReadPngRows(
          path,
          [&](const host::PngRowsLayout& layout) {
            if (layout.width * layout.height * layout.channels > kMaxFuzzSamples) throw TooLarge{};
            row_bytes = layout.width * layout.channels * (layout.bit_depth / 8);
          },
          [&](long long, const std::uint8_t* row) {
            samples.insert(samples.end(), row, row + row_bytes);
          });
      // Every file taken must read the same through libpng.
      if (taken && LibpngSamples(file) != samples) std::abort();
    } catch (const TooLarge&) {
    }
  }
  close(fd);
  return 0;
}
