// libFuzzer target: the host's own PNG reader (png_rows.h) on arbitrary
// files. Reading a file is expected to end in a layer or in leaving the
// file to libpng; anything else (an exception, a sanitizer report, a crash)
// is a finding.
//
// A mutated file rarely keeps its check sums, and the reader stops at the
// first chunk whose sum fails; so the check sums of each input's chunks are
// set right before it is read, which lets the fuzzer reach the header's
// checks, the inflater and the row filters. Declared layouts past a few
// million samples stop at the start, as the render's memory plan stops them
// from the header before any read.
#include <isa-l/crc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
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
    std::uint32_t seen = 0;
    try {
      host::ReadPngRows(
          path,
          [&](const host::PngRowsLayout& layout) {
            if (layout.width * layout.height * layout.channels > kMaxFuzzSamples) throw TooLarge{};
            row_bytes = layout.width * layout.channels * (layout.bit_depth / 8);
          },
          [&](long long, const std::uint8_t* samples) {
            // Every byte of a row handed over is read, so a row short of
            // its layout shows as an out-of-bounds read.
            for (long long i = 0; i < row_bytes; ++i) seen += samples[i];
          });
    } catch (const TooLarge&) {
    }
    static volatile std::uint32_t sink;
    sink = seen;
  }
  close(fd);
  return 0;
}
