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

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "effect_api.h"
#include "standalone/core/pixels/large_buffer.h"
#include "standalone/core/pixels/pixel_traits.h"

namespace standalone {

// Prefix sums of some of a world's channels: channels() Sum values per
// entry, and entry x of line y holding the sums of the pixels left of column
// x and above row y (0 <= x <= width, 0 <= y <= height).
template <typename Sum>
class PrefixSums {
 public:
  // Sums channels kChannels<Pixel>[channel[i]] for i < count.
  template <typename Pixel>
  void Build(const PF_EffectWorld& world, const std::array<int, 4>& channel, int count) {
    channels_ = count;
    const auto n = static_cast<std::size_t>(count);
    stride_ = (static_cast<std::size_t>(world.width) + 1) * n;
    bytes_ = stride_ * (static_cast<std::size_t>(world.height) + 1) * sizeof(Sum);
    if (count == 0) return;
    sums_ = LargeBuffer<Sum>(bytes_ / sizeof(Sum));
    Sum* const table = sums_.data();
    for (std::size_t i = 0; i < stride_; ++i) table[i] = Sum{};
    for (A_long y = 0; y < world.height; ++y) {
      const Pixel* row = PixelAt<Pixel>(world, 0, y);
      const Sum* above = table + static_cast<std::size_t>(y) * stride_;
      Sum* here = table + static_cast<std::size_t>(y + 1) * stride_;
      std::array<Sum, 4> running{};  // sums of the row so far
      for (std::size_t i = 0; i < n; ++i) here[i] = Sum{};
      for (A_long x = 0; x < world.width; ++x) {
        const std::size_t at = (static_cast<std::size_t>(x) + 1) * n;
        for (std::size_t i = 0; i < n; ++i) {
          running[i] += static_cast<Sum>(row[x].*kChannels<Pixel>[channel[i]]);
          here[at + i] = static_cast<Sum>(above[at + i] + running[i]);
        }
      }
    }
  }

  int channels() const { return channels_; }
  const Sum* Line(A_long y) const {
    return sums_.data() + static_cast<std::size_t>(y) * stride_;
  }
  std::size_t bytes() const { return bytes_; }

 private:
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

  void Build(const PF_EffectWorld& world) {
    width_ = world.width;
    height_ = world.height;
    const std::array<bool, 4> constant = FindConstants(world);
    stored_count_ = 0;
    int left_out = 0;
    for (int c = 0; c < 4; ++c) {
      if (constant[c]) {
        left_out_[left_out++] = c;
      } else {
        stored_[stored_count_++] = c;
      }
    }
    wide_ = kInteger && !NarrowIsExact(world);
    if (wide_) {
      wide_sums_.template Build<Pixel>(world, stored_, stored_count_);
    } else {
      narrow_sums_.template Build<Pixel>(world, stored_, stored_count_);
    }
  }

  A_long width() const { return width_; }
  A_long height() const { return height_; }
  std::size_t bytes() const { return wide_ ? wide_sums_.bytes() : narrow_sums_.bytes(); }

  // The kChannels index of stored channel i (i < the prefix sums'
  // channels()) and of left-out channel k (k < 4 - channels()).
  int StoredChannel(int i) const { return stored_[i]; }
  int LeftOutChannel(int k) const { return left_out_[k]; }
  // A left-out channel's value (c in kChannels order).
  Constant ConstantValue(int c) const { return value_[c]; }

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

  std::array<bool, 4> FindConstants(const PF_EffectWorld& world) {
    std::array<bool, 4> same{};
    if (world.width <= 0 || world.height <= 0) return same;
    const Pixel& first = *PixelAt<Pixel>(world, 0, 0);
    same.fill(true);
    for (A_long y = 0; y < world.height; ++y) {
      const Pixel* row = PixelAt<Pixel>(world, 0, y);
      for (A_long x = 0; x < world.width; ++x) {
        for (int c = 0; c < 4; ++c) {
          same[c] = same[c] && row[x].*kChannels<Pixel>[c] == first.*kChannels<Pixel>[c];
        }
      }
    }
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
  bool NarrowIsExact(const PF_EffectWorld& world) const {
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
      for (A_long y = 0; y < world.height; ++y) {
        const Pixel* row = PixelAt<Pixel>(world, 0, y);
        for (A_long x = 0; x < world.width; ++x) {
          for (int i = 0; i < stored_count_; ++i) total[i] += row[x].*kChannels<Pixel>[stored_[i]];
        }
      }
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

}  // namespace standalone
