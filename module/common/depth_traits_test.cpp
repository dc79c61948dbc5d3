#include "module/common/depth_traits.h"

#include <gtest/gtest.h>

namespace orbulet {
namespace {

TEST(DepthTraitsTest, EachOutputFormatHasItsDepth) {
  const struct {
    PF_PixelFormat format;
    std::optional<PixelDepth> depth;
  } cases[] = {
      {PF_PixelFormat_ARGB32, PixelDepth::DEPTH_8},
      {PF_PixelFormat_ARGB64, PixelDepth::DEPTH_16},
      {PF_PixelFormat_ARGB128, PixelDepth::DEPTH_FLOAT},
      {PF_PixelFormat_INVALID, std::nullopt},  // a format the host left unset
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DepthOfFormat(c.format), c.depth) << c.format;
  }
}

}  // namespace
}  // namespace orbulet
