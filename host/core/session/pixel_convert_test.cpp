/*
 * Checks composing a part into a frame by comparing every frame pixel with the part's pixel or
 * with zero, for parts inside, across and beyond the frame's edges.
 */
#include "host/core/session/pixel_convert.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "host/core/session/internal/buffer_pool.h"

namespace host {
namespace {

// The frame is built on a reused buffer full of old pixels: only the part's
// pixels may come through, every other pixel must be transparent black.
TEST(ComposeIntoFrameTest, ClearsExactlyWhatThePartDoesNotCover) {
  // x and y are the part's origin in the frame, and may be negative or past its edge.
  struct Case {
    const char* what;
    A_long x, y, width, height;
  };
  const Case cases[] = {
      {"inside", 2, 1, 4, 3},        {"whole frame", 0, 0, 9, 6},
      {"cut left and top", -2, -1, 5, 4}, {"cut right and bottom", 6, 4, 5, 5},
      {"wholly outside", 12, 2, 3, 3}, {"empty", 3, 3, 0, 2},
  };
  constexpr A_long kWidth = 9, kHeight = 6;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto pool = std::make_shared<BufferPool>();
    {
      // The inner scope ends this world before the frame is made, so that its buffer, equal in
      // size and depth, can be handed out again.
      OwnedWorld old = OwnedWorld::Make(kWidth, kHeight, Depth::k8, InitialPixels::kClear, pool);
      std::memset(old.world()->data, 0xEE, static_cast<std::size_t>(old.rowbytes()) * kHeight);
    }
    OwnedWorld part = OwnedWorld::Make(c.width, c.height, Depth::k8);
    for (A_long y = 0; y < c.height; ++y) {
      for (A_long x = 0; x < c.width; ++x) {
        // Red and green hold the pixel's own position, so a copy shifted by a column or row shows
        // up as a mismatch.
        part.Pixel8(x, y) = {255, static_cast<A_u_char>(x), static_cast<A_u_char>(y), 9};
      }
    }
    part.SetOrigin(c.x, c.y);
    const OwnedWorld frame = ComposeIntoFrame(part, kWidth, kHeight, pool);
    for (A_long y = 0; y < kHeight; ++y) {
      for (A_long x = 0; x < kWidth; ++x) {
        const bool inside = x >= c.x && x < c.x + c.width && y >= c.y && y < c.y + c.height;
        // For the part cut at left and top, frame pixel 0, 0 must equal part pixel 2, 1.
        const PF_Pixel want = inside ? part.Pixel8(x - c.x, y - c.y) : PF_Pixel{0, 0, 0, 0};
        const PF_Pixel got = frame.Pixel8(x, y);
        EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << "pixel " << x << ", " << y;
      }
    }
  }
}

}  // namespace
}  // namespace host
