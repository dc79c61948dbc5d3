/*
 * Cuts a frame list into consecutive slices of a fixed size and returns one of them by its index
 * from 0. FramesOfChunk checks the size first, then takes the number of chunks from ChunkCount to
 * check the index, and copies the slice.
 */
#include "programs/orbulet/frame_chunks.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace cli {

// Division rounded up: 25 frames by 10 give (25 + 9) / 10 = 3. The size must not be 0, as it is
// the divisor.
std::size_t ChunkCount(std::size_t frames, int chunk_size) {
  return (frames + static_cast<std::size_t>(chunk_size) - 1) / static_cast<std::size_t>(chunk_size);
}

std::vector<int> FramesOfChunk(const std::vector<int>& frames, int chunk_size, long long chunk) {
  if (chunk_size < 1) {
    throw std::invalid_argument("--chunk-size " + std::to_string(chunk_size) +
                                ": expected 1 or more frames per chunk");
  }
  const std::size_t count = ChunkCount(frames.size(), chunk_size);
  if (chunk < 0 || static_cast<unsigned long long>(chunk) >= count) {
    throw std::invalid_argument(
        "--chunk " + std::to_string(chunk) + ": the " + std::to_string(frames.size()) +
        (frames.size() == 1 ? " frame makes " : " frames make ") + std::to_string(count) +
        (count == 1 ? " chunk" : " chunks") + " of up to " + std::to_string(chunk_size) +
        ", numbered 0 to " + std::to_string(count - 1));
  }
  const std::size_t first = static_cast<std::size_t>(chunk) * static_cast<std::size_t>(chunk_size);
  // Cuts the last chunk short: with 25 frames by 10, chunk 2 starts at 20 and ends at 25, not 30.
  const std::size_t end = std::min(frames.size(), first + static_cast<std::size_t>(chunk_size));
  return {frames.begin() + static_cast<std::ptrdiff_t>(first),
          frames.begin() + static_cast<std::ptrdiff_t>(end)};
}

}  // namespace cli
