// Summed-area table of a world's four channels: after one pass over the
// image, the sum of any rectangle of pixels costs four reads per channel.
// The table is written once, by Build, and only read afterwards.
//
// A sampler reading it at scattered places waits on memory, so the table is
// kept as small as exactness allows:
// - A channel that holds one value over the whole image is not stored: its
//   rectangle sum is that value times the pixel count (an opaque layer's
//   alpha, every channel of a solid layer).
// - Integer depths store 32-bit sums whenever every stored channel's total
//   over the image stays below 2^32, else 64-bit sums. Channels are never
//   negative, so no prefix sum exceeds its channel's total: the 32-bit sums
//   are then exact, and so is every four-corner difference of them. At 8
//   bits every image of up to 16.8 Mpx (255 x 16843009 < 2^32) takes 32-bit
//   sums; at 16 bits a small image (65535 px whatever its values) or a dark
//   one. 64-bit sums are exact for any image size.
// - Float sums in double.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <mutex>
#include <type_traits>

#include "sdk/effect_api.h"
#include "host/core/pixels/large_buffer.h"
#include "host/core/pixels/parallel_for.h"
#include "host/core/pixels/pixel_traits.h"

namespace host {

// Prefix sums of some of a world's channels: channels() Sum values per
// entry, and entry x of line y holding the sums of the pixels left of column
// x and above row y (0 <= x <= width, 0 <= y <= height).
template <typename Sum>
class PrefixSums {
 public:
  // Sums channels kChannels<Pixel>[channel[i]] for i < count, on the
  // runner's threads when one is given.
  template <typename Pixel>
  void Build(const PF_EffectWorld& world, const std::array<int, 4>& channel, int count,
             const ParallelFor* parallel) {
    channels_ = count;
    const auto n = static_cast<std::size_t>(count);
    stride_ = (static_cast<std::size_t>(world.width) + 1) * n;
    bytes_ = stride_ * (static_cast<std::size_t>(world.height) + 1) * sizeof(Sum);
    if (count == 0) return;
    sums_ = LargeBuffer<Sum>(bytes_ / sizeof(Sum) + kPaddingValues, Access::kScattered);
    Sum* const table = sums_.data();
    for (std::size_t i = 0; i < stride_; ++i) table[i] = Sum{};
    for (std::size_t i = 0; i < kPaddingValues; ++i) table[bytes_ / sizeof(Sum) + i] = Sum{};
    if (parallel == nullptr || parallel->Threads() <= 1) {
      for (A_long y = 0; y < world.height; ++y) {
        const Sum* above = table + static_cast<std::size_t>(y) * stride_;
        Sum* here = table + static_cast<std::size_t>(y + 1) * stride_;
        SumRow<Pixel>(world, channel, y, here);
        AddLine(above, here, 0, stride_);
      }
      return;
    }
    // Each entry is the same sum of the same two values in either form: its
    // row's running sum, then the entry above plus it. So the row pass runs
    // on rows and the column pass on strips of entries, one after the other.
    parallel->ForRows(0, world.height, [&](A_long first, A_long last) {
      for (A_long y = first; y < last; ++y) {
        SumRow<Pixel>(world, channel, y, table + static_cast<std::size_t>(y + 1) * stride_);
      }
    });
    const std::size_t strips = (stride_ + kStripValues - 1) / kStripValues;
    parallel->ForRows(0, static_cast<A_long>(strips), [&](A_long first, A_long last) {
      const std::size_t begin = static_cast<std::size_t>(first) * kStripValues;
      const std::size_t end = std::min(static_cast<std::size_t>(last) * kStripValues, stride_);
      for (A_long y = 0; y < world.height; ++y) {
        const Sum* above = table + static_cast<std::size_t>(y) * stride_;
        AddLine(above, table + static_cast<std::size_t>(y + 1) * stride_, begin, end);
      }
    });
  }

  int channels() const { return channels_; }
  const Sum* Line(A_long y) const {
    return sums_.data() + static_cast<std::size_t>(y) * stride_;
  }
  std::size_t bytes() const { return bytes_; }
  // Sum values from one line to the next.
  std::size_t Stride() const { return stride_; }

  // Values after the last entry that a reader may load (and ignore), so
  // that an entry of fewer than four values loads as one vector of four.
  static constexpr std::size_t kPaddingValues = 4;

 private:
  // Sum values per strip of the column pass: a few cache lines of a line.
  static constexpr std::size_t kStripValues = 256;

  // The running sums of row y's channels into the line below it (entry x + 1
  // holding the pixels left of column x + 1), entry 0 zero.
  template <typename Pixel>
  void SumRow(const PF_EffectWorld& world, const std::array<int, 4>& channel, A_long y,
              Sum* line) const {
    const Pixel* row = PixelAt<Pixel>(world, 0, y);
    const auto n = static_cast<std::size_t>(channels_);
    std::array<Sum, 4> running{};
    for (std::size_t i = 0; i < n; ++i) line[i] = Sum{};
    for (A_long x = 0; x < world.width; ++x) {
      const std::size_t at = (static_cast<std::size_t>(x) + 1) * n;
      for (std::size_t i = 0; i < n; ++i) {
        running[i] += static_cast<Sum>(row[x].*kChannels<Pixel>[channel[i]]);
        line[at + i] = running[i];
      }
    }
  }

  // Turns a line of running row sums into prefix sums: the line above plus
  // each value, for the values [begin, end).
  static void AddLine(const Sum* above, Sum* line, std::size_t begin, std::size_t end) {
    for (std::size_t v = begin; v < end; ++v) line[v] = static_cast<Sum>(above[v] + line[v]);
  }

  int channels_ = 0;
  std::size_t stride_ = 0;  // Sum values per table line
  std::size_t bytes_ = 0;
  LargeBuffer<Sum> sums_;
};

template <typename Pixel>
class SummedAreaTable {
  static constexpr bool kInteger = PixelTraits<Pixel>::kInteger;

 public:
  // Integer sums in 32 or 64 bits, float in double.
  using NarrowSum = std::conditional_t<kInteger, std::uint32_t, double>;
  using WideSum = std::conditional_t<kInteger, std::uint64_t, double>;
  // A left-out channel's value, in which value x pixel count is exact.
  using Constant = std::conditional_t<kInteger, std::uint64_t, double>;

  // Reads the world's pixels in passes over its rows, on the runner's
  // threads when one is given; the table is the same either way.
  void Build(const PF_EffectWorld& world, const ParallelFor* parallel = nullptr) {
    width_ = world.width;
    height_ = world.height;
    const std::array<bool, 4> constant = FindConstants(world, parallel);
    stored_count_ = 0;
    int left_out = 0;
    for (int c = 0; c < 4; ++c) {
      if (constant[c]) {
        left_out_[left_out++] = c;
      } else {
        stored_[stored_count_++] = c;
      }
    }
    wide_ = kInteger && !NarrowIsExact(world, parallel);
    if (wide_) {
      wide_sums_.template Build<Pixel>(world, stored_, stored_count_, parallel);
    } else {
      narrow_sums_.template Build<Pixel>(world, stored_, stored_count_, parallel);
    }
  }

  A_long width() const { return width_; }
  A_long height() const { return height_; }
  std::size_t bytes() const { return wide_ ? wide_sums_.bytes() : narrow_sums_.bytes(); }

  // The most bytes Build may take for a width x height world: every channel
  // stored, in sums as wide as the image's size may need (8-bit images of
  // up to 16.8 Mpx always fit 32-bit sums), for a memory budget drawn up
  // before the table is made.
  static std::uint64_t BytesBound(A_long width, A_long height) {
    const std::uint64_t pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    const bool narrow = kInteger && sizeof(typename PixelTraits<Pixel>::Channel) == 1 &&
                        static_cast<double>(pixels) * PixelTraits<Pixel>::kMax < 4294967296.0;
    const std::uint64_t sum_bytes = narrow ? sizeof(NarrowSum) : sizeof(WideSum);
    return ((static_cast<std::uint64_t>(width) + 1) * 4 * (static_cast<std::uint64_t>(height) + 1) +
            PrefixSums<WideSum>::kPaddingValues) *
           sum_bytes;
  }

  // The kChannels index of stored channel i (i < the prefix sums'
  // channels()) and of left-out channel k (k < 4 - channels()).
  int StoredChannel(int i) const { return stored_[i]; }
  int LeftOutChannel(int k) const { return left_out_[k]; }
  // A left-out channel's value (c in kChannels order).
  Constant ConstantValue(int c) const { return value_[c]; }

  // The 32-bit prefix sums when they are the ones in use and hold at least
  // one channel; null otherwise.
  const PrefixSums<NarrowSum>* NarrowSums() const {
    return !wide_ && narrow_sums_.channels() > 0 ? &narrow_sums_ : nullptr;
  }

  // Calls visit(sums) with the prefix sums in use, PrefixSums<NarrowSum> or
  // PrefixSums<WideSum>.
  template <typename Visit>
  void VisitSums(Visit&& visit) const {
    if (wide_) {
      visit(wide_sums_);
    } else {
      visit(narrow_sums_);
    }
  }

 private:
  // A float channel is left out only where value x count is exact and equal
  // to what its prefix sums would give: the value's 24-bit significand times
  // a count below 2^29 fits a double's 53 bits, so every prefix sum, every
  // difference of them and the product are exact. Non-finite values stay in
  // the table, where infinities cancel to NaN.
  static constexpr double kMaxFloatConstantPixels = 536870912.0;  // 2^29

  // Calls body over bands of the world's rows, on the runner when given.
  static void ForRowBands(const PF_EffectWorld& world, const ParallelFor* parallel,
                          const RowBody& body) {
    if (parallel != nullptr) {
      parallel->ForRows(0, world.height, body);
    } else {
      body(0, world.height);
    }
  }

  std::array<bool, 4> FindConstants(const PF_EffectWorld& world, const ParallelFor* parallel) {
    std::array<bool, 4> same{};
    if (world.width <= 0 || world.height <= 0) return same;
    const Pixel& first = *PixelAt<Pixel>(world, 0, 0);
    same.fill(true);
    std::mutex mutex;
    ForRowBands(world, parallel, [&](A_long top, A_long bottom) {
      std::array<bool, 4> band;
      band.fill(true);
      for (A_long y = top; y < bottom; ++y) {
        const Pixel* row = PixelAt<Pixel>(world, 0, y);
        for (A_long x = 0; x < world.width; ++x) {
          for (int c = 0; c < 4; ++c) {
            band[c] = band[c] && row[x].*kChannels<Pixel>[c] == first.*kChannels<Pixel>[c];
          }
        }
      }
      std::lock_guard lock(mutex);
      for (int c = 0; c < 4; ++c) same[c] = same[c] && band[c];
    });
    for (int c = 0; c < 4; ++c) {
      const auto v = first.*kChannels<Pixel>[c];
      if constexpr (kInteger) {
        value_[c] = v;
      } else {
        const double pixels = static_cast<double>(world.width) * world.height;
        same[c] = same[c] && std::isfinite(v) && pixels < kMaxFloatConstantPixels;
        value_[c] = static_cast<double>(v) + 0.0;  // -0 sums to +0 in the table
      }
    }
    return same;
  }

  // Whether every stored channel's total stays below 2^32 (integer depths).
  bool NarrowIsExact(const PF_EffectWorld& world, const ParallelFor* parallel) const {
    if constexpr (!kInteger) {
      return true;
    } else {
      constexpr std::uint64_t kLimit = std::uint64_t{1} << 32;
      // Any value the channel type holds, not only the nominal range.
      const std::uint64_t max =
          std::numeric_limits<typename PixelTraits<Pixel>::Channel>::max();
      if (static_cast<std::uint64_t>(world.width) * static_cast<std::uint64_t>(world.height) * max <
          kLimit) {
        return true;  // no image of this size can reach 2^32
      }
      std::array<std::uint64_t, 4> total{};
      std::mutex mutex;
      ForRowBands(world, parallel, [&](A_long top, A_long bottom) {
        std::array<std::uint64_t, 4> band{};
        for (A_long y = top; y < bottom; ++y) {
          const Pixel* row = PixelAt<Pixel>(world, 0, y);
          for (A_long x = 0; x < world.width; ++x) {
            for (int i = 0; i < stored_count_; ++i) band[i] += row[x].*kChannels<Pixel>[stored_[i]];
          }
        }
        std::lock_guard lock(mutex);
        for (int i = 0; i < stored_count_; ++i) total[i] += band[i];
      });
      for (int i = 0; i < stored_count_; ++i) {
        if (total[i] >= kLimit) return false;
      }
      return true;
    }
  }

  A_long width_ = 0;
  A_long height_ = 0;
  std::array<Constant, 4> value_{};
  std::array<int, 4> stored_{};
  std::array<int, 4> left_out_{};
  int stored_count_ = 0;
  bool wide_ = false;
  PrefixSums<NarrowSum> narrow_sums_;
  PrefixSums<WideSum> wide_sums_;
};

}  // namespace host
