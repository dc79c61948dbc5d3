#include "host/core/session/internal/buffer_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "host/core/session/owned_world.h"

namespace host {
namespace {

TEST(BufferPoolTest, GivesBackBlocksOfTheSameSizeOnly) {
  BufferPool pool(2);
  LargeBuffer<std::byte> block = pool.Take(4096);
  const std::byte* const address = block.data();
  pool.Give(std::move(block), 4096);
  EXPECT_EQ(pool.kept(), 1u);
  LargeBuffer<std::byte> other_size = pool.Take(8192);
  EXPECT_EQ(pool.kept(), 1u) << "a block of another size is not handed out";
  EXPECT_EQ(pool.Take(4096).data(), address);
  EXPECT_EQ(pool.kept(), 0u);
  pool.Give(std::move(other_size), 8192);
  for (int i = 0; i < 3; ++i) pool.Give(LargeBuffer<std::byte>(64, Access::kStreamed), 64);
  EXPECT_EQ(pool.kept(), 2u) << "blocks beyond the limit are freed";
}

// A world's pixels return to its pool when it goes, even after the session
// that made the pool is gone, and the next world of that size reuses them.
TEST(BufferPoolTest, WorldsReturnTheirPixels) {
  auto pool = std::make_shared<BufferPool>();
  const void* first = nullptr;
  {
    OwnedWorld world = OwnedWorld::Make(300, 200, Depth::k16, InitialPixels::kClear, pool);
    first = world.world()->data;
    world.Pixel16(5, 5).red = 77;
  }
  EXPECT_EQ(pool.use_count(), 1);
  EXPECT_EQ(pool->kept(), 1u);
  OwnedWorld cleared = OwnedWorld::Make(300, 200, Depth::k16, InitialPixels::kClear, pool);
  EXPECT_EQ(cleared.world()->data, first);
  EXPECT_EQ(cleared.Pixel16(5, 5).red, 0) << "a cleared world is cleared also when reused";
  const OwnedWorld copy = cleared.Clone(pool);
  EXPECT_NE(copy.world().data, first);
  std::weak_ptr<BufferPool> watch = pool;
  pool.reset();  // the worlds keep it
  EXPECT_FALSE(watch.expired());
}

// Frames rendering side by side take and give back at once; no block is
// handed to two takers (each writes its own mark and finds it unchanged).
TEST(BufferPoolTest, ThreadsShareOnePool) {
  BufferPool pool(4);
  std::vector<std::thread> threads;
  std::vector<int> clashes(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&pool, &clashes, t] {
      for (int round = 0; round < 200; ++round) {
        LargeBuffer<std::byte> block = pool.Take(1024);
        std::memset(block.data(), t, 1024);
        std::this_thread::yield();
        for (int i = 0; i < 1024; ++i) {
          if (block.data()[i] != static_cast<std::byte>(t)) ++clashes[t];
        }
        pool.Give(std::move(block), 1024);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < 8; ++t) EXPECT_EQ(clashes[t], 0) << "thread " << t;
  EXPECT_LE(pool.kept(), 8u) << "no more than were ever out at once";
}

// Many frames in flight: every block that was out at once is kept for the
// next round, and a change of size frees kept blocks rather than adding to
// them, so the pool never holds more than the most that were out.
TEST(BufferPoolTest, KeepsWhatWasOutAtOnce) {
  BufferPool pool(2);
  std::vector<LargeBuffer<std::byte>> out;
  for (int i = 0; i < 6; ++i) out.push_back(pool.Take(4096));
  std::vector<const std::byte*> addresses;
  for (auto& block : out) {
    addresses.push_back(block.data());
    pool.Give(std::move(block), 4096);
  }
  out.clear();
  EXPECT_EQ(pool.kept(), 6u);
  for (int i = 0; i < 6; ++i) {
    out.push_back(pool.Take(4096));
    EXPECT_NE(std::find(addresses.begin(), addresses.end(), out.back().data()), addresses.end());
  }
  EXPECT_EQ(pool.kept(), 0u);
  for (auto& block : out) pool.Give(std::move(block), 4096);
  out.clear();

  for (int i = 0; i < 4; ++i) {
    out.push_back(pool.Take(8192));
    EXPECT_EQ(pool.kept() + out.size(), 6u) << "kept and out stay at the peak";
  }
  for (auto& block : out) pool.Give(std::move(block), 8192);
  EXPECT_EQ(pool.kept(), 6u);
}

}  // namespace
}  // namespace host
