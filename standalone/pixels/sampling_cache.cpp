/*
 * Builds summed-area tables on first use and hands the same table to later callers, from several
 * threads if need be. SamplingCache keeps one entry per distinct world in a linked list that is
 * read without a lock and extended under a mutex. Before building its own table, an entry asks
 * SharedSamplingTables, if there is one, for the table of an image with identical pixels.
 */
#include "standalone/pixels/sampling_cache.h"

#include <cstring>

namespace standalone {

SharedSamplingTables::SharedSamplingTables(const PF_EffectWorld& image,
                                           std::size_t pixel_size)
    : image_(image), pixel_size_(pixel_size) {}

SharedSamplingTables::~SharedSamplingTables() = default;

// Compares size and then contents, row by row, leaving out row padding. The same address and
// stride settle it without reading a pixel. A world without data never matches.
bool SharedSamplingTables::SamePixels(const PF_EffectWorld& world,
                                      std::size_t pixel_size) const {
  if (pixel_size != pixel_size_ || world.width != image_.width ||
      world.height != image_.height || world.data == nullptr ||
      image_.data == nullptr) {
    return false;
  }
  const std::size_t row_bytes = static_cast<std::size_t>(world.width) * pixel_size;
  if (world.data == image_.data && world.rowbytes == image_.rowbytes) return true;
  for (A_long y = 0; y < world.height; ++y) {
    const auto* a = static_cast<const char*>(world.data) +
                    static_cast<std::ptrdiff_t>(y) * world.rowbytes;
    const auto* b = static_cast<const char*>(image_.data) +
                    static_cast<std::ptrdiff_t>(y) * image_.rowbytes;
    if (std::memcmp(a, b, row_bytes) != 0) return false;
  }
  return true;
}

// Returns null when the pixels differ, and the caller then builds its own table. One once_flag
// serves both kinds of table because the pixel size is fixed per object, and integer and float
// pixels differ in size.
template <typename Pixel>
const SummedAreaTable<typename PixelTraits<Pixel>::Sum>*
SharedSamplingTables::Matching(const PF_EffectWorld& world) {
  if (!SamePixels(world, sizeof(Pixel))) return nullptr;
  if constexpr (PixelTraits<Pixel>::kInteger) {
    std::call_once(built_, [&] { integer_sums_.template Build<Pixel>(image_); });
    return &integer_sums_;
  } else {
    std::call_once(built_, [&] { float_sums_.template Build<Pixel>(image_); });
    return &float_sums_;
  }
}

// Key and next are const, so readers can walk the list while others add to it. An entry must stay
// at its address, since its table pointer may point into itself.
struct SamplingCache::Entry {
  explicit Entry(const Key& k, Entry* n) : key(k), next(n) {}
  const Key key;
  Entry* const next;
  std::once_flag built;
  // The table in use: one of the own tables below or a borrowed one.
  const SummedAreaTable<std::int64_t>* integer_table = nullptr;  // 8, 16 bits
  const SummedAreaTable<double>* float_table = nullptr;
  SummedAreaTable<std::int64_t> integer_sums;
  SummedAreaTable<double> float_sums;
};

SamplingCache::SamplingCache() = default;
SamplingCache::~SamplingCache() = default;

SamplingCache::Entry& SamplingCache::EntryFor(const Key& key) {
  for (Entry* e = head_.load(std::memory_order_acquire); e; e = e->next) {
    if (e->key == key) return *e;
  }
  std::lock_guard<std::mutex> lock(insert_mutex_);
  // Relaxed is enough here because the mutex already orders this load after earlier insertions.
  Entry* const head = head_.load(std::memory_order_relaxed);
  for (Entry* e = head; e; e = e->next) {
    if (e->key == key) return *e;  // another thread just added it
  }
  entries_.push_back(std::make_unique<Entry>(key, head));
  // Stored last and with release, so a thread that loads this head sees a fully constructed entry.
  head_.store(entries_.back().get(), std::memory_order_release);
  return *entries_.back();
}

template <typename Pixel>
const SummedAreaTable<typename PixelTraits<Pixel>::Sum>&
SamplingCache::TableFor(const PF_EffectWorld& world) {
  // The key holds the address and layout, not the contents: pixels must not change while the cache
  // is in use, or the old table would be returned.
  Entry& entry = EntryFor(Key{world.data, world.width, world.height,
                              world.rowbytes, sizeof(Pixel)});
  if constexpr (PixelTraits<Pixel>::kInteger) {
    // Threads asking for the same world wait here until the table is ready, while other worlds go
    // ahead. If building throws, the next caller tries again.
    std::call_once(entry.built, [&] {
      entry.integer_table = shared_ ? shared_->Matching<Pixel>(world) : nullptr;
      if (entry.integer_table == nullptr) {
        entry.integer_sums.template Build<Pixel>(world);
        entry.integer_table = &entry.integer_sums;
      }
    });
    return *entry.integer_table;
  } else {
    std::call_once(entry.built, [&] {
      entry.float_table = shared_ ? shared_->Matching<Pixel>(world) : nullptr;
      if (entry.float_table == nullptr) {
        entry.float_sums.template Build<Pixel>(world);
        entry.float_table = &entry.float_sums;
      }
    });
    return *entry.float_table;
  }
}

// Counts entries, so borrowed tables and ones still being built are included.
std::size_t SamplingCache::TableCount() const {
  std::size_t count = 0;
  for (Entry* e = head_.load(std::memory_order_acquire); e; e = e->next) {
    ++count;
  }
  return count;
}

// The template bodies live in this source file, so each pixel type used elsewhere needs its
// instantiation here, for both classes.
template const SummedAreaTable<std::int64_t>*
SharedSamplingTables::Matching<PF_Pixel8>(const PF_EffectWorld&);
template const SummedAreaTable<std::int64_t>*
SharedSamplingTables::Matching<PF_Pixel16>(const PF_EffectWorld&);
template const SummedAreaTable<double>*
SharedSamplingTables::Matching<PF_PixelFloat>(const PF_EffectWorld&);

template const SummedAreaTable<std::int64_t>&
SamplingCache::TableFor<PF_Pixel8>(const PF_EffectWorld&);
template const SummedAreaTable<std::int64_t>&
SamplingCache::TableFor<PF_Pixel16>(const PF_EffectWorld&);
template const SummedAreaTable<double>& SamplingCache::TableFor<PF_PixelFloat>(
    const PF_EffectWorld&);

}  // namespace standalone
