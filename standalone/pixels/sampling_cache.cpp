#include "standalone/pixels/sampling_cache.h"

namespace standalone {

struct SamplingCache::Entry {
  explicit Entry(const Key& k, Entry* n) : key(k), next(n) {}
  const Key key;
  Entry* const next;
  std::once_flag built;
  SummedAreaTable<std::int64_t> integer_sums;  // 8- and 16-bit worlds
  SummedAreaTable<double> float_sums;
};

SamplingCache::SamplingCache() = default;
SamplingCache::~SamplingCache() = default;

SamplingCache::Entry& SamplingCache::EntryFor(const Key& key) {
  for (Entry* e = head_.load(std::memory_order_acquire); e; e = e->next) {
    if (e->key == key) return *e;
  }
  std::lock_guard<std::mutex> lock(insert_mutex_);
  Entry* const head = head_.load(std::memory_order_relaxed);
  for (Entry* e = head; e; e = e->next) {
    if (e->key == key) return *e;  // another thread just added it
  }
  entries_.push_back(std::make_unique<Entry>(key, head));
  head_.store(entries_.back().get(), std::memory_order_release);
  return *entries_.back();
}

template <typename Pixel>
const SummedAreaTable<typename PixelTraits<Pixel>::Sum>&
SamplingCache::TableFor(const PF_EffectWorld& world) {
  Entry& entry = EntryFor(Key{world.data, world.width, world.height,
                              world.rowbytes, sizeof(Pixel)});
  auto& table = [&]() -> auto& {
    if constexpr (PixelTraits<Pixel>::kInteger) {
      return entry.integer_sums;
    } else {
      return entry.float_sums;
    }
  }
  ();
  std::call_once(entry.built, [&] { table.template Build<Pixel>(world); });
  return table;
}

std::size_t SamplingCache::TableCount() const {
  std::size_t count = 0;
  for (Entry* e = head_.load(std::memory_order_acquire); e; e = e->next) {
    ++count;
  }
  return count;
}

template const SummedAreaTable<std::int64_t>&
SamplingCache::TableFor<PF_Pixel8>(const PF_EffectWorld&);
template const SummedAreaTable<std::int64_t>&
SamplingCache::TableFor<PF_Pixel16>(const PF_EffectWorld&);
template const SummedAreaTable<double>& SamplingCache::TableFor<PF_PixelFloat>(
    const PF_EffectWorld&);

}  // namespace standalone
