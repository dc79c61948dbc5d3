// A frame list cut into consecutive chunks of N frames, so that any array
// scheduler drives a render from its task index alone: task K renders chunk
// K, and every frame of the list falls in exactly one chunk.
#pragma once

#include <cstddef>
#include <vector>

namespace cli {

// How many chunks of `chunk_size` (1 or more) frames a list of `frames`
// frames makes; the last one may be shorter.
std::size_t ChunkCount(std::size_t frames, int chunk_size);

// The frames of chunk `chunk` (from 0), in the list's order. Throws
// std::invalid_argument saying how many chunks the list has when that chunk
// is empty, or when the size is below 1.
std::vector<int> FramesOfChunk(const std::vector<int>& frames, int chunk_size, long long chunk);

}  // namespace cli
