// The layer's working size and the two offsets differ between the plain and
// the smart path; a mix-up only shows once the output buffer does not start
// at the layer's corner or the pixels are not square.
#include "module/common/frame_values.h"

#include <cmath>

#include <gtest/gtest.h>

namespace orbulet {
namespace {

double HostSqrt(double x) { return std::sqrt(x); }

struct FrameValuesFixture {
  FrameValuesFixture() {
    utils.ansi.sqrt = &HostSqrt;
    in_data.utils = &utils;
    in_data.pica_basicP = &basic;  // never asked: no suite is acquired here
    in_data.width = 400;           // the layer at full resolution
    in_data.height = 300;
    in_data.pixel_aspect_ratio = {2, 1};
    in_data.downsample_x = {1, 2};
    in_data.downsample_y = {1, 2};
    in_data.time_scale = 30;
    in_data.local_time_step = 1;
    input.width = 100;  // 100 downsampled pixels of aspect 2: 400 working units
    input.height = 150;
    input.origin_x = 5;
    output.origin_x = -20;
    output.origin_y = 10;
  }
  SPBasicSuite basic{};
  PF_UtilCallbacks utils{};
  PF_InData in_data{};
  PF_OutData out_data{};
  PF_EffectWorld input{}, output{};
};

TEST(FrameValuesTest, PlainRenderMeasuresTheInputAndHasNoOffsets) {
  FrameValuesFixture f;
  EffectCall call(&f.in_data, &f.out_data, nullptr, &f.output);
  call.input = &f.input;
  const FrameValues frame = MakeFrameValues(call, PixelDepth::DEPTH_8);
  EXPECT_DOUBLE_EQ(frame.in_w, 400.0);
  EXPECT_DOUBLE_EQ(frame.in_h, 300.0);
  EXPECT_DOUBLE_EQ(frame.w, 400.0);
  EXPECT_DOUBLE_EQ(frame.h, 300.0);
  EXPECT_EQ(frame.producer_offset.x, 0.0);
  EXPECT_EQ(frame.producer_offset.y, 0.0);
  EXPECT_EQ(frame.buffer_offset.x, 0.0);
  EXPECT_EQ(frame.buffer_offset.y, 0.0);
  EXPECT_DOUBLE_EQ(frame.diagonal, 500.0);
}

TEST(FrameValuesTest, SmartRenderTakesTheLayerSizeAndTheOutputsOrigin) {
  FrameValuesFixture f;
  PF_SmartRenderExtra smart{};
  EffectCall call(&f.in_data, &f.out_data, nullptr, &f.output);
  call.input = &f.input;
  call.smart = &smart;
  const FrameValues frame = MakeFrameValues(call, PixelDepth::DEPTH_FLOAT);
  EXPECT_DOUBLE_EQ(frame.w, 800.0);  // layer width times the pixel aspect
  EXPECT_DOUBLE_EQ(frame.h, 300.0);
  // Producer points are host pixels: moved by the output's origin first.
  EXPECT_EQ(frame.producer_offset.x, 20.0);
  EXPECT_EQ(frame.producer_offset.y, -10.0);
  // Output origin minus input origin, then into working units.
  EXPECT_EQ(frame.buffer_offset.x, -100.0);
  EXPECT_EQ(frame.buffer_offset.y, 20.0);
  EXPECT_DOUBLE_EQ(frame.diagonal, std::sqrt(800.0 * 800.0 + 300.0 * 300.0));
}

}  // namespace
}  // namespace orbulet
