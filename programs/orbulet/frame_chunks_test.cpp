/*
 * Checks the slicing from three sides: single chunks against written-out slices, all chunks joined
 * against the whole list, and the exact message for a bad index or size.
 */
#include "programs/orbulet/frame_chunks.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace cli {
namespace {

TEST(FrameChunks, EachChunkHoldsItsSliceOfTheListInOrder) {
  // The 30 before the 20 shows that chunks follow the list's order and not the frame numbers.
  const std::vector<int> frames = {10, 11, 12, 13, 14, 15, 16, 30, 20};
  const struct {
    int size;
    long long chunk;
    std::vector<int> expected;
  } cases[] = {
      {4, 0, {10, 11, 12, 13}},
      {4, 1, {14, 15, 16, 30}},
      {4, 2, {20}},  // the last chunk holds the rest
      {9, 0, frames},
      {100, 0, frames},
      {1, 7, {30}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FramesOfChunk(frames, c.size, c.chunk), c.expected)
        << "size " << c.size << " chunk " << c.chunk;
  }
}

TEST(FrameChunks, EveryFrameFallsInExactlyOneChunk) {
  std::vector<int> frames;
  for (int frame = 3; frame < 120; frame += 2) frames.push_back(frame);
  // The list has 59 frames, so these sizes surround its length: 58 leaves a last chunk of one
  // frame, 59 fills one chunk exactly and 60 is larger than the list.
  for (int size : {1, 7, 10, 58, 59, 60}) {
    std::vector<int> joined;
    for (std::size_t chunk = 0; chunk < ChunkCount(frames.size(), size); ++chunk) {
      const std::vector<int> part = FramesOfChunk(frames, size, static_cast<long long>(chunk));
      joined.insert(joined.end(), part.begin(), part.end());
    }
    EXPECT_EQ(joined, frames) << "size " << size;
  }
}

TEST(FrameChunks, AnEmptyChunkSaysHowManyTheListHas) {
  // Only the length matters here, so the frames may all be 0.
  const std::vector<int> frames(25, 0);
  const struct {
    int size;
    long long chunk;
    const char* message;
  } cases[] = {
      {10, 3, "--chunk 3: the 25 frames make 3 chunks of up to 10, numbered 0 to 2"},
      {10, -1, "--chunk -1: the 25 frames make 3 chunks of up to 10, numbered 0 to 2"},
      {25, 1, "--chunk 1: the 25 frames make 1 chunk of up to 25, numbered 0 to 0"},
      {0, 0, "--chunk-size 0: expected 1 or more frames per chunk"},
  };
  for (const auto& c : cases) {
    try {
      FramesOfChunk(frames, c.size, c.chunk);
      // Reached only when nothing was thrown, so an accepted bad chunk fails the test instead of
      // passing unseen.
      ADD_FAILURE() << "chunk " << c.chunk << " of size " << c.size << " was accepted";
    } catch (const std::invalid_argument& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

}  // namespace
}  // namespace cli
