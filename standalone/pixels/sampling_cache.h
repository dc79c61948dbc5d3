// The summed-area tables behind the area samplers, one per source world,
// kept for one render call (the host makes one cache per call and points the
// call's context at it).
//
// The module samples from many rows at once, so a table is built under a
// once-flag by the first thread that needs it while the others wait; later
// look-ups take no lock. A world is recognised by its data pointer, size,
// rowbytes and depth; its pixels must not change while the cache lives,
// which holds for the layers a render samples.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "effect_api.h"
#include "standalone/pixels/summed_area_table.h"

namespace standalone {

class SamplingCache {
 public:
  SamplingCache();
  ~SamplingCache();
  SamplingCache(const SamplingCache&) = delete;
  SamplingCache& operator=(const SamplingCache&) = delete;

  // The table of `world` read as PF_Pixel8, PF_Pixel16 or PF_PixelFloat
  // pixels, built on first use. Thread-safe.
  template <typename Pixel>
  const SummedAreaTable<typename PixelTraits<Pixel>::Sum>& TableFor(
      const PF_EffectWorld& world);

  // The number of distinct worlds looked up so far (each has one table).
  std::size_t TableCount() const;

 private:
  struct Key {
    const void* data;
    A_long width, height, rowbytes;
    std::size_t pixel_size;
    bool operator==(const Key&) const = default;
  };
  struct Entry;

  Entry& EntryFor(const Key& key);

  // Entries form a list that only grows at its head: readers walk it
  // without a lock, writers prepend under the mutex.
  std::atomic<Entry*> head_{nullptr};
  std::mutex insert_mutex_;
  std::vector<std::unique_ptr<Entry>> entries_;  // owns the list's nodes
};

}  // namespace standalone
