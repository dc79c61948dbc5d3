// The summed-area tables behind the area samplers, one per source world,
// kept for one render call (the host makes one cache per call and points the
// call's context at it).
//
// The module samples from many rows at once, so a table is built under a
// once-flag by the first thread that needs it while the others wait; later
// look-ups take no lock. A world is recognised by its data pointer, size,
// rowbytes and depth; its pixels must not change while the cache lives,
// which holds for the layers a render samples.
//
// A cache may borrow the tables of a SharedSamplingTables: the host prepares
// each input layer once for many renders, so the table of those pixels is
// built once too and lent to every call whose world still holds them.
// Whether it does the host may know without comparing every pixel (the
// call's world a copy-on-write view that wrote no page); the cache asks it
// first.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <tuple>
#include <vector>

#include "sdk/effect_api.h"
#include "host/core/pixels/parallel_for.h"
#include "host/core/pixels/summed_area_table.h"

namespace host {

// The tables of one image that outlives many caches. The image's pixels must
// not change while this object lives.
class SharedSamplingTables {
 public:
  // `image` is read as PF_Pixel8, PF_Pixel16 or PF_PixelFloat pixels, by the
  // size of one pixel (4, 8 or 16 bytes).
  // `after_build` runs once the table is built (may be empty).
  SharedSamplingTables(const PF_EffectWorld& image, std::size_t pixel_size,
                       std::function<void()> after_build = {});
  ~SharedSamplingTables();
  SharedSamplingTables(const SharedSamplingTables&) = delete;
  SharedSamplingTables& operator=(const SharedSamplingTables&) = delete;

  // The image's table, built on first use, when `world` read as Pixel has
  // the image's size, pixel size and pixels (padding aside); null otherwise.
  // `known_same` answers for the pixels when set: they are not compared.
  // Thread-safe.
  template <typename Pixel>
  const SummedAreaTable<Pixel>* Matching(const PF_EffectWorld& world,
                                         std::optional<bool> known_same = std::nullopt);

  // Builds the image's table now, on the runner's threads, unless it is
  // built already: a host that knows many renders will sample the image
  // spares the first of them building it alone while the others wait.
  // Thread-safe.
  void Build(const ParallelFor& parallel);

 private:
  bool SamePixels(const PF_EffectWorld& world, std::size_t pixel_size,
                  std::optional<bool> known_same) const;
  template <typename Pixel>
  SummedAreaTable<Pixel>& Built(const ParallelFor* parallel);

  const PF_EffectWorld image_;
  const std::size_t pixel_size_;
  const std::function<void()> after_build_;
  std::once_flag built_;
  // One per depth; only the one of the image's depth is built.
  std::tuple<SummedAreaTable<PF_Pixel8>, SummedAreaTable<PF_Pixel16>,
             SummedAreaTable<PF_PixelFloat>>
      sums_;
};

class SamplingCache {
 public:
  SamplingCache();
  ~SamplingCache();
  SamplingCache(const SamplingCache&) = delete;
  SamplingCache& operator=(const SamplingCache&) = delete;

  // The table of `world` read as PF_Pixel8, PF_Pixel16 or PF_PixelFloat
  // pixels, built on first use. Thread-safe.
  template <typename Pixel>
  const SummedAreaTable<Pixel>& TableFor(const PF_EffectWorld& world) {
    // The look-up of every sample after the first, inline: the world added
    // last, its table ready.
    const Key key = KeyOf<Pixel>(world);
    if (const Entry* head = head_.load(std::memory_order_acquire);
        head != nullptr && head->key == key) {
      if (const SummedAreaTable<Pixel>* ready =
              std::get<HeldTable<Pixel>>(head->tables).in_use.load(std::memory_order_acquire)) {
        return *ready;
      }
    }
    return Prepared<Pixel>(key, world);
  }

  // The number of distinct worlds looked up so far (each has one table).
  std::size_t TableCount() const;

  // Whether a world holds the shared image's pixels, when that is known
  // without comparing them; nullopt: compare.
  using KnownSame = std::function<std::optional<bool>(const PF_EffectWorld&)>;

  // Tables to borrow for worlds holding the shared image's pixels (null:
  // none), and what tells such worlds apart without comparing (may be
  // empty). Set before the first look-up; must outlive this cache.
  void Borrow(SharedSamplingTables* shared, KnownSame known_same = {}) {
    shared_ = shared;
    known_same_ = std::move(known_same);
  }

 private:
  struct Key {
    const void* data;
    A_long width, height, rowbytes;
    std::size_t pixel_size;
    bool operator==(const Key&) const = default;
  };
  template <typename Pixel>
  static Key KeyOf(const PF_EffectWorld& world) {
    return Key{world.data, world.width, world.height, world.rowbytes, sizeof(Pixel)};
  }

  // A cache entry's table: its own, or one borrowed from shared tables.
  template <typename Pixel>
  struct HeldTable {
    // Set, once the table is ready, to its own table or the borrowed one.
    std::atomic<const SummedAreaTable<Pixel>*> in_use{nullptr};
    SummedAreaTable<Pixel> own;
  };

  struct Entry {
    explicit Entry(const Key& k, Entry* n) : key(k), next(n) {}
    const Key key;
    Entry* const next;
    std::once_flag built;
    // One per kind of sum; only the one of the world's depth is used.
    std::tuple<HeldTable<PF_Pixel8>, HeldTable<PF_Pixel16>, HeldTable<PF_PixelFloat>> tables;
  };

  Entry& EntryFor(const Key& key);
  // The table of the world with this key, found or added, built once.
  template <typename Pixel>
  const SummedAreaTable<Pixel>& Prepared(const Key& key, const PF_EffectWorld& world);

  // Entries form a list that only grows at its head: readers walk it
  // without a lock, writers prepend under the mutex.
  std::atomic<Entry*> head_{nullptr};
  std::mutex insert_mutex_;
  std::vector<std::unique_ptr<Entry>> entries_;  // owns the list's nodes
  SharedSamplingTables* shared_ = nullptr;
  KnownSame known_same_;
};

}  // namespace host
