/*
 * Checks the placement of compressor states at three levels. The slot arithmetic is compared with
 * the processor's CRC instruction and with hand-made inputs, then live states are checked for
 * address, zeroed memory and overlap. The last test ties these to the PNG writer: DeflateAt
 * compresses scanlines with a state at a chosen slot, IdatData takes the stream back out of a
 * finished file, and the two must agree byte for byte.
 */
#include "host/image_io/deflate_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "host/image_io/fast_png.h"

namespace host {
namespace {

#if defined(__x86_64__)
// What the compressor computes, by the processor's own instruction.
__attribute__((target("sse4.2"))) std::uint32_t ProcessorSlot(std::uint32_t word) {
  // Starts from zero with no final inversion, as DeflateHashSlot does; 8191 keeps the low 13 bits.
  return __builtin_ia32_crc32si(0, word) & 8191;
}

TEST(DeflateState, HashesAsTheProcessorsCrcInstruction) {
  if (!__builtin_cpu_supports("sse4.2")) GTEST_SKIP() << "no CRC instruction";
  for (const std::uint32_t word : {0u, 1u, 0x80000000u, 0x04030201u, 0xFFFFFFFFu, 0x7F3A5C10u}) {
    EXPECT_EQ(DeflateHashSlot(word), ProcessorSlot(word)) << std::hex << word;
  }
}
#endif

TEST(DeflateState, LivesAtItsSlotZeroedAndApartFromTheOthers) {
  // Several of a slot at once, as concurrent encoders need them.
  std::vector<std::unique_ptr<DeflateState>> states;
  // Both ends of the slot range, both sides of its middle, and two others. The vector keeps all 18
  // states alive, so a search that meets an address already held has to move to a lower 2 GiB
  // block.
  for (const std::uint32_t slot : {0u, 1u, 4095u, 4096u, 6194u, 8191u}) {
    for (int copy = 0; copy < 3; ++copy) {
      states.push_back(std::make_unique<DeflateState>(slot));
      const auto* bytes = reinterpret_cast<const unsigned char*>(states.back()->get());
      EXPECT_EQ(DeflateHashSlotOf(bytes), slot);
      EXPECT_TRUE(std::all_of(bytes, bytes + sizeof(isal_zstream), [](unsigned char b) {
        return b == 0;
      }));
    }
  }
  std::vector<const char*> starts;
  for (const auto& state : states) starts.push_back(reinterpret_cast<const char*>(state->get()));
  // Once sorted, comparing neighbours is enough to rule out an overlap between any two states.
  std::sort(starts.begin(), starts.end());
  for (std::size_t i = 1; i < starts.size(); ++i) {
    EXPECT_GE(starts[i] - starts[i - 1], static_cast<std::ptrdiff_t>(sizeof(isal_zstream)));
  }
}

TEST(DeflateState, SlotOfTheStartReadsBytesTwoToFive) {
  const unsigned char input[] = {9, 9, 1, 2, 3, 4, 9};
  EXPECT_EQ(DeflateHashSlotOfStart(input, sizeof input), DeflateHashSlot(0x04030201u));
  // With four bytes only indexes 2 and 3 are read: 1 | 2 << 8 = 0x0201.
  EXPECT_EQ(DeflateHashSlotOfStart(input, 4), DeflateHashSlot(0x0201u));
  EXPECT_EQ(DeflateHashSlotOfStart(input, 1), DeflateHashSlot(0));
}

// The zlib stream of `input` in one call, the state at `slot`.
std::vector<unsigned char> DeflateAt(std::uint32_t slot, std::vector<unsigned char> input) {
  DeflateState state(slot);
  isal_zstream* stream = state.get();
  std::vector<std::uint8_t> level(ISAL_DEF_LVL1_DEFAULT);
  std::vector<unsigned char> out(input.size() + 1024);
  // Must come before the fields below, since it resets the stream. They repeat the writer's own
  // settings, or the bytes could not be compared.
  isal_deflate_init(stream);
  stream->level = 1;
  stream->level_buf = level.data();
  stream->level_buf_size = static_cast<std::uint32_t>(level.size());
  stream->gzip_flag = IGZIP_ZLIB;
  stream->next_in = input.data();
  stream->avail_in = static_cast<std::uint32_t>(input.size());
  stream->end_of_stream = 1;
  stream->next_out = out.data();
  stream->avail_out = static_cast<std::uint32_t>(out.size());
  EXPECT_EQ(isal_deflate(stream), COMP_OK);
  EXPECT_EQ(stream->internal_state.state, ZSTATE_END);
  out.resize(stream->total_out);
  return out;
}

// Joins the data of the IDAT chunks in file order. The walk starts after the 8-byte signature and
// steps 12 + size, for the length, type and CRC around each chunk's data.
std::vector<unsigned char> IdatData(const std::vector<unsigned char>& file) {
  std::vector<unsigned char> data;
  for (std::size_t at = 8; at + 12 <= file.size();) {
    const std::size_t size = (std::size_t{file[at]} << 24) | (std::size_t{file[at + 1]} << 16) |
                             (std::size_t{file[at + 2]} << 8) | file[at + 3];
    if (std::memcmp(file.data() + at + 4, "IDAT", 4) == 0) {
      data.insert(data.end(), file.begin() + static_cast<std::ptrdiff_t>(at + 8),
                  file.begin() + static_cast<std::ptrdiff_t>(at + 8 + size));
    }
    at += 12 + size;
  }
  return data;
}

// A transparent frame whose opening bytes come back at the start of a later
// row: whether the compressor finds that repeat depends on where its state
// lives, so the writer used to make other bytes from these pixels than
// from the same pixels written elsewhere in the heap.
TEST(DeflateState, TheWritersBytesAreThoseOfTheSlotItsPixelsName) {
  constexpr A_long kSide = 64;
  constexpr std::size_t kRowBytes = 1 + kSide * 4;
  std::vector<unsigned char> scanlines(kRowBytes * kSide, 0);
  for (unsigned char i = 0; i < 16; ++i) scanlines[1 + i] = static_cast<unsigned char>(i + 1);
  // Values 2 to 15, first found from position 2, come back at 32 * 257 + 1 = 8225, just after row
  // 32's filter byte.
  std::copy_n(scanlines.begin() + 2, 14, scanlines.begin() + kRowBytes * (kSide / 2) + 1);

  const std::uint32_t named = DeflateHashSlotOfStart(scanlines.data(), scanlines.size());
  const std::vector<unsigned char> placed = DeflateAt(named, scanlines);
  // Not every other slot has to change the bytes; one is enough to show that placement matters
  // here.
  int others_differing = 0;
  for (const std::uint32_t slot : {0u, 1u, 77u, 2048u, 6194u, 8191u}) {
    if (slot != named && DeflateAt(slot, scanlines) != placed) ++others_differing;
  }
  EXPECT_GT(others_differing, 0) << "the fixture no longer shows the compressor's fault";

  // The 64 * 257 = 16448 bytes fit in one of the writer's blocks, so it compresses them in a
  // single Add, as DeflateAt does in one call.
  const std::vector<unsigned char> file =
      EncodeFastPng(kSide, kSide, [&](A_long first, A_long last, std::uint8_t* out) {
        for (A_long y = first; y < last; ++y) {
          std::copy_n(scanlines.begin() + static_cast<std::ptrdiff_t>(y * kRowBytes + 1),
                      kRowBytes - 1, out + (y - first) * (kRowBytes - 1));
        }
      });
  EXPECT_EQ(IdatData(file), placed);
}

}  // namespace
}  // namespace host
