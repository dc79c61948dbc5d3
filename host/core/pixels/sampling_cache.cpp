/*
 * Hands out summed-area tables for sampling worlds, building one per key on first use.
 * SamplingCache::Prepared finds or adds the key's entry, then fills it once: it borrows the table
 * of the shared image when the pixels match, and otherwise builds its own. SharedSamplingTables
 * holds that one image's table, built either ahead through Build or by the first match. Finished
 * tables are read without a lock; once-flags order the building and a mutex orders the adding of
 * entries.
 */
#include "host/core/pixels/sampling_cache.h"

#include <atomic>
#include <cstddef>
#include <cstring>
#include <tuple>
#include <utility>

namespace host {

SharedSamplingTables::SharedSamplingTables(const PF_EffectWorld& image,
                                           std::size_t pixel_size,
                                           std::function<void()> after_build)
    : image_(image), pixel_size_(pixel_size), after_build_(std::move(after_build)) {}

SharedSamplingTables::~SharedSamplingTables() = default;

bool SharedSamplingTables::SamePixels(const PF_EffectWorld& world, std::size_t pixel_size,
                                      std::optional<bool> known_same) const {
  if (pixel_size != pixel_size_ || world.width != image_.width ||
      world.height != image_.height || world.data == nullptr ||
      image_.data == nullptr) {
    return false;
  }
  const std::size_t row_bytes = static_cast<std::size_t>(world.width) * pixel_size;
  if (world.data == image_.data && world.rowbytes == image_.rowbytes) return true;
  // Either answer from the caller spares the byte comparison; only an empty optional reaches it.
  if (known_same) return *known_same;
  for (A_long y = 0; y < world.height; ++y) {
    // Compares pixels only, not row padding: 100 PF_Pixel8 pixels are 400 bytes, even if rowbytes
    // is larger.
    if (std::memcmp(PixelAt<std::byte>(world, 0, y), PixelAt<std::byte>(image_, 0, y),
                    row_bytes) != 0) {
      return false;
    }
  }
  return true;
}

template <typename Pixel>
SummedAreaTable<Pixel>& SharedSamplingTables::Built(const ParallelFor* parallel) {
  auto& sums = std::get<SummedAreaTable<Pixel>>(sums_);
  // One flag serves all three depths because pixel_size_ admits only one. Threads arriving during
  // the build wait here, and if it throws, the next caller tries again. after_build_ runs inside
  // the flag, so it must not ask for this table.
  std::call_once(built_, [&] {
    sums.Build(image_, parallel);
    if (after_build_) after_build_();
  });
  return sums;
}

template <typename Pixel>
const SummedAreaTable<Pixel>*
SharedSamplingTables::Matching(const PF_EffectWorld& world,
                               std::optional<bool> known_same) {
  if (!SamePixels(world, sizeof(Pixel), known_same)) return nullptr;
  return &Built<Pixel>(nullptr);
}

void SharedSamplingTables::Build(const ParallelFor& parallel) {
  switch (pixel_size_) {
    case sizeof(PF_Pixel8): Built<PF_Pixel8>(&parallel); break;
    case sizeof(PF_Pixel16): Built<PF_Pixel16>(&parallel); break;
    case sizeof(PF_PixelFloat): Built<PF_PixelFloat>(&parallel); break;
    default: break;
  }
}

SamplingCache::SamplingCache() = default;
SamplingCache::~SamplingCache() = default;

SamplingCache::Entry& SamplingCache::EntryFor(const Key& key) {
  for (Entry* e = head_.load(std::memory_order_acquire); e; e = e->next) {
    if (e->key == key) return *e;
  }
  std::lock_guard<std::mutex> lock(insert_mutex_);
  // Relaxed is enough: head_ changes only under the mutex held here.
  Entry* const head = head_.load(std::memory_order_relaxed);
  for (Entry* e = head; e; e = e->next) {
    if (e->key == key) return *e;  // another thread just added it
  }
  // Each entry is allocated separately, so references to it stay valid while entries_ grows.
  entries_.push_back(std::make_unique<Entry>(key, head));
  // Publishes the finished entry; pairs with the acquire load that starts the lock-free walk.
  head_.store(entries_.back().get(), std::memory_order_release);
  return *entries_.back();
}

template <typename Pixel>
const SummedAreaTable<Pixel>& SamplingCache::Prepared(const Key& key,
                                                      const PF_EffectWorld& world) {
  Entry& entry = EntryFor(key);
  auto& held = std::get<HeldTable<Pixel>>(entry.tables);
  if (const SummedAreaTable<Pixel>* ready = held.in_use.load(std::memory_order_acquire)) {
    return *ready;
  }
  // Only the first caller's world is read, so equal keys must mean equal pixels. The flag covers
  // the whole entry, so a key must also keep to one Pixel type.
  std::call_once(entry.built, [&] {
    const SummedAreaTable<Pixel>* table =
        shared_ ? shared_->Matching<Pixel>(world,
                                           known_same_ ? known_same_(world) : std::nullopt)
                : nullptr;
    if (table == nullptr) {
      held.own.Build(world);
      table = &held.own;
    }
    held.in_use.store(table, std::memory_order_release);
  });
  return *held.in_use.load(std::memory_order_acquire);
}

std::size_t SamplingCache::TableCount() const {
  std::size_t count = 0;
  for (Entry* e = head_.load(std::memory_order_acquire); e; e = e->next) {
    // Counts entries, including those whose table is borrowed or still being built.
    ++count;
  }
  return count;
}

// The template bodies live in this file, so each depth used elsewhere must be instantiated here.
template const SummedAreaTable<PF_Pixel8>*
SharedSamplingTables::Matching<PF_Pixel8>(const PF_EffectWorld&,
                                          std::optional<bool>);
template const SummedAreaTable<PF_Pixel16>*
SharedSamplingTables::Matching<PF_Pixel16>(const PF_EffectWorld&,
                                          std::optional<bool>);
template const SummedAreaTable<PF_PixelFloat>*
SharedSamplingTables::Matching<PF_PixelFloat>(const PF_EffectWorld&,
                                          std::optional<bool>);

template const SummedAreaTable<PF_Pixel8>& SamplingCache::Prepared<PF_Pixel8>(
    const Key&, const PF_EffectWorld&);
template const SummedAreaTable<PF_Pixel16>& SamplingCache::Prepared<PF_Pixel16>(
    const Key&, const PF_EffectWorld&);
template const SummedAreaTable<PF_PixelFloat>& SamplingCache::Prepared<PF_PixelFloat>(
    const Key&, const PF_EffectWorld&);

}  // namespace host
