/*
 * Exercises rectangle clipping, both render commands, the pixel format query and the depth
 * dispatch against a fake host. The fixtures' Run methods build the command's structures around a
 * requested rectangle, and the fake host records checkouts, fills, suite use and format queries.
 * Many checks rest on those records: an empty list of format queries, for example, shows that
 * rendering was not reached. Results the host should return, errors included, are set on it before
 * the command runs.
 */
#include "module/effect/smart_render.h"

#include <gtest/gtest.h>

#include "module/common/host_error.h"
#include "module/common/param_index.h"
#include "module/effect/clip_rect.h"
#include "module/effect/depth_dispatch.h"
#include "module/testing/fake_host.h"

namespace orbulet {
namespace {

using testing::FakeHost;

// Compares edge by edge, so two empty rectangles at different places count as different.
bool SameRect(const PF_LRect& a, const PF_LRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(ClipRectTest, MovesEveryEdgeIntoTheBounds) {
  struct Case {
    PF_LRect bounds, rect, expected;
  };
  // A rectangle outside the bounds collapses onto the nearest edge: left 150 and right 180 both
  // become 100 against bounds of 0 to 100. The last two cases have bounds that are empty or upside
  // down, and those edges are still taken over as they are.
  const Case cases[] = {
      {{0, 0, 100, 50}, {10, 5, 20, 15}, {10, 5, 20, 15}},      // inside
      {{0, 0, 100, 50}, {-10, -5, 200, 80}, {0, 0, 100, 50}},   // covering
      {{0, 0, 100, 50}, {150, 10, 180, 20}, {100, 10, 100, 20}},  // right of it
      {{0, 0, 100, 50}, {10, -30, 20, -10}, {10, 0, 20, 0}},    // above it
      {{-20, -10, 0, 0}, {-30, -5, 5, 5}, {-20, -5, 0, 0}},
      {{5, 5, 5, 40}, {0, 0, 10, 10}, {5, 5, 5, 40}},           // empty bounds win
      {{0, 10, 10, 0}, {0, 0, 10, 10}, {0, 10, 10, 0}},
  };
  for (const Case& c : cases) {
    PF_LRect r = c.rect;
    ClipRect(c.bounds, r);
    EXPECT_TRUE(SameRect(r, c.expected))
        << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  }
}

// Keeps input and output as members, so a test can inspect them after Run has returned.
class PreRenderTest : public ::testing::Test {
 protected:
  PF_Err Run(const PF_LRect& requested) {
    input.output_request.rect = requested;
    // These three values differ from the zeroed defaults: field and preserve_rgb_of_zero_alpha
    // must be replaced in the checkouts, while channel_mask must be passed on.
    input.output_request.field = 2;
    input.output_request.channel_mask = 0x0E;
    input.output_request.preserve_rgb_of_zero_alpha = true;
    // Marks the result as unwritten, which the error test relies on.
    output.result_rect = {-1, -1, -1, -1};
    PF_PreRenderExtra extra{&input, &output, &host.pre_render_callbacks};
    // No output world is given, since pre-render deals in rectangles only.
    EffectCall call(&host.in_data, &host.out_data, host.param_list(), nullptr);
    return PreRender(call, extra);
  }
  FakeHost host;
  PF_PreRenderInput input{};
  PF_PreRenderOutput output{};
};

TEST_F(PreRenderTest, AsksForTheWholeLayerAndReportsTheRequestClippedToIt) {
  struct Case {
    PF_LRect extent, requested, result;
  };
  const Case cases[] = {
      {{0, 0, 320, 240}, {10, 20, 100, 200}, {10, 20, 100, 200}},
      {{0, 0, 320, 240}, {-50, -50, 400, 300}, {0, 0, 320, 240}},
      {{0, 0, 320, 240}, {400, 10, 500, 20}, {320, 10, 320, 20}},  // right of the layer
      {{0, 0, 0, 0}, {0, 0, 320, 240}, {0, 0, 0, 0}},              // empty extent
  };
  for (const Case& c : cases) {
    // The host is shared by the cases, so the earlier checkouts have to go before the count of 2
    // can hold.
    host.layer_checkouts.clear();
    host.layer_extent = c.extent;
    ASSERT_EQ(Run(c.requested), PF_Err_NONE);
    EXPECT_TRUE(SameRect(output.result_rect, c.result))
        << output.result_rect.left << "," << output.result_rect.top << ","
        << output.result_rect.right << "," << output.result_rect.bottom;
    EXPECT_TRUE(SameRect(output.max_result_rect, c.extent));
    // Must stop the test on a mismatch, because the references below index both entries.
    ASSERT_EQ(host.layer_checkouts.size(), 2u);
    const testing::LayerCheckoutCall& probe = host.layer_checkouts[0];
    const testing::LayerCheckoutCall& take = host.layer_checkouts[1];
    EXPECT_EQ(probe.checkout_id, 9999);
    EXPECT_TRUE(SameRect(probe.request.rect, {0, 0, 1, 1}));
    EXPECT_EQ(take.checkout_id, 0);
    EXPECT_TRUE(SameRect(take.request.rect, c.extent));
    for (const testing::LayerCheckoutCall& checkout : host.layer_checkouts) {
      EXPECT_EQ(checkout.index, PARAM_INPUT);
      EXPECT_EQ(checkout.request.field, PF_Field_FRAME);
      EXPECT_FALSE(checkout.request.preserve_rgb_of_zero_alpha);
      EXPECT_EQ(checkout.request.channel_mask, 0x0E);
      EXPECT_EQ(checkout.time, host.in_data.current_time);
      EXPECT_EQ(checkout.time_step, host.in_data.time_step);
      EXPECT_EQ(checkout.time_scale, host.in_data.time_scale);
    }
  }
  // The host's own request is left as it came.
  EXPECT_EQ(input.output_request.field, 2);
  EXPECT_TRUE(input.output_request.preserve_rgb_of_zero_alpha);
}

TEST_F(PreRenderTest, CheckoutErrorsAreReturnedUnchanged) {
  // Fails the probe first and the full checkout second.
  for (std::size_t failing : {0u, 1u}) {
    host.layer_checkouts.clear();
    host.layer_extent = {0, 0, 10, 10};
    host.checkout_layer_results.assign(2, PF_Err_NONE);
    host.checkout_layer_results[failing] = PF_Interrupt_CANCEL;
    EXPECT_EQ(Run({0, 0, 10, 10}), PF_Interrupt_CANCEL);
    // The refused call is recorded too: a failing probe leaves one entry, which shows that the
    // second checkout was not attempted.
    EXPECT_EQ(host.layer_checkouts.size(), failing + 1);
    EXPECT_EQ(output.result_rect.left, -1) << "output not written";
  }
}

// Runs SmartRender with worlds supplied by the fake host; the worlds belong to the fixture and
// start without a size.
class SmartRenderTest : public ::testing::Test {
 protected:
  PF_Err Run(const PF_LRect& requested) {
    smart_input.output_request.rect = requested;
    PF_SmartRenderExtra extra{&smart_input, &host.smart_render_callbacks};
    EffectCall call(&host.in_data, &host.out_data, host.param_list(), nullptr);
    const PF_Err err = SmartRender(call, extra);
    // The call is local to Run, so its output pointer is saved for the tests.
    stored_output = call.output;
    return err;
  }
  FakeHost host;
  PF_SmartRenderInput smart_input{};
  PF_EffectWorld input{};
  PF_EffectWorld output{};
  PF_EffectWorld* stored_output = nullptr;
};

TEST_F(SmartRenderTest, EmptyRequestClearsTheWholeOutputWithoutRendering) {
  // Both worlds have pixels, so the empty request alone can be the reason for not rendering.
  input.width = input.height = output.width = output.height = 8;
  host.smart_input = &input;
  host.smart_output = &output;
  // An error from the fill shows that its result is returned and not replaced by success.
  host.fill_result = PF_Err_OUT_OF_MEMORY;
  // Left and right are both 5, so the rectangle has height but no width and counts as empty.
  EXPECT_EQ(Run({5, 5, 5, 9}), PF_Err_OUT_OF_MEMORY) << "the fill's result";
  ASSERT_EQ(host.fills.size(), 1u);
  EXPECT_EQ(host.fills[0].world, &output);
  EXPECT_FALSE(host.fills[0].has_color);
  EXPECT_FALSE(host.fills[0].has_rect);
  EXPECT_EQ(stored_output, &output);
  EXPECT_TRUE(host.pixel_format_queries.empty()) << "the driver was reached";
  EXPECT_EQ(host.TotalAcquired(), 0);
}

TEST_F(SmartRenderTest, WorldsWithoutPixelsOrAbsentAreLeftUntouched) {
  struct Case {
    A_long input_width, input_height, output_width, output_height;
    bool give_input, give_output;
  };
  // Sets one of the four dimensions to zero at a time, then withholds one world at a time, so a
  // single missing condition in SmartRender fails its own case.
  const Case cases[] = {
      {0, 8, 8, 8, true, true}, {8, 0, 8, 8, true, true}, {8, 8, 0, 8, true, true},
      {8, 8, 8, 0, true, true}, {8, 8, 8, 8, false, true}, {8, 8, 8, 8, true, false},
  };
  for (const Case& c : cases) {
    // Format queries are not cleared between cases, so one made in an earlier case would still be
    // seen.
    host.fills.clear();
    input.width = c.input_width;
    input.height = c.input_height;
    output.width = c.output_width;
    output.height = c.output_height;
    host.smart_input = c.give_input ? &input : nullptr;
    host.smart_output = c.give_output ? &output : nullptr;
    EXPECT_EQ(Run({0, 0, 8, 8}), PF_Err_NONE);
    EXPECT_TRUE(host.fills.empty());
    EXPECT_TRUE(host.pixel_format_queries.empty());
  }
}

TEST_F(SmartRenderTest, CheckoutErrorsAreReturnedUnchanged) {
  host.smart_input = &input;
  host.smart_output = &output;
  host.checkout_pixels_result = PF_Err_INVALID_INDEX;
  EXPECT_EQ(Run({0, 0, 8, 8}), PF_Err_INVALID_INDEX);
  // Restores the first step, so that the second error can come from the output checkout alone.
  host.checkout_pixels_result = PF_Err_NONE;
  host.checkout_output_result = PF_Interrupt_CANCEL;
  EXPECT_EQ(Run({0, 0, 8, 8}), PF_Interrupt_CANCEL);
  EXPECT_TRUE(host.fills.empty());
}

TEST(QueryPixelFormatTest, AsksTheHostOnceAndHandsTheWorldSuiteBack) {
  FakeHost host;
  host.pixel_format = PF_PixelFormat_ARGB128;
  PF_EffectWorld output{};
  EffectCall call(&host.in_data, &host.out_data, host.param_list(), &output);
  EXPECT_EQ(QueryPixelFormat(call), PF_PixelFormat_ARGB128);
  // The answer is kept in call.pixel_format, which is why the second query must not reach the
  // host.
  EXPECT_EQ(QueryPixelFormat(call), PF_PixelFormat_ARGB128);
  ASSERT_EQ(host.pixel_format_queries.size(), 1u);
  // The fake records what the format variable held on entry; it must be INVALID, so a host that
  // leaves it unanswered cannot pass for a real format.
  EXPECT_EQ(host.pixel_format_queries[0], PF_PixelFormat_INVALID);
  EXPECT_EQ(call.pixel_format, PF_PixelFormat_ARGB128);
  // Straight from the basic suite, not kept in the command's cache.
  EXPECT_EQ(host.UseOf(kPFWorldSuite, 2).acquired, 1);
  EXPECT_EQ(host.UseOf(kPFWorldSuite, 2).released, 1);
}

// Releasing the suite must not depend on a normal return: the exception has to travel on to the
// caller with the suite already given back.
TEST(QueryPixelFormatTest, AHostCallbackThatRaisesStillGetsTheWorldSuiteBack) {
  FakeHost host;
  host.pixel_format = PF_PixelFormat_ARGB64;
  host.pixel_format_throw = [] { throw HostError{PF_Err_INTERNAL_STRUCT_DAMAGED}; };
  PF_EffectWorld output{};
  EffectCall call(&host.in_data, &host.out_data, host.param_list(), &output);
  EXPECT_THROW(QueryPixelFormat(call), HostError);
  EXPECT_EQ(host.UseOf(kPFWorldSuite, 2).acquired, 1);
  EXPECT_EQ(host.UseOf(kPFWorldSuite, 2).released, 1);
}

TEST(QueryPixelFormatTest, WithoutWorldSuiteTheDeepFlagDecides) {
  // The last case sets a further bit beside the deep flag, so the flag must be tested as a bit and
  // not by equality.
  for (const auto& [flags, expected] :
       {std::pair{A_long{PF_WorldFlag_DEEP}, PF_PixelFormat_ARGB64},
        std::pair{A_long{0}, PF_PixelFormat_ARGB32},
        std::pair{A_long{PF_WorldFlag_DEEP | 8}, PF_PixelFormat_ARGB64}}) {
    FakeHost host;
    // Makes the host refuse the suite, which forces the fallback to the world's flags.
    host.refused_suites.insert({kPFWorldSuite, 2});
    PF_EffectWorld output{};
    output.world_flags = flags;
    EffectCall call(&host.in_data, &host.out_data, host.param_list(), &output);
    EXPECT_EQ(QueryPixelFormat(call), expected) << flags;
    EXPECT_TRUE(host.SuitesBalanced());
  }
}

// Without a world there is nothing to ask about, so the query must return before a suite is
// acquired.
TEST(QueryPixelFormatTest, NoOutputWorldIsNotAsked) {
  FakeHost host;
  EffectCall call(&host.in_data, &host.out_data, host.param_list(), nullptr);
  EXPECT_EQ(QueryPixelFormat(call), PF_PixelFormat_INVALID);
  EXPECT_EQ(host.TotalAcquired(), 0);
}

TEST(DispatchDepthTest, FormatsWithoutADriverFailWithBadCallbackParam) {
  // Left unanswered ("badf"), or a format no driver renders.
  for (const std::optional<PF_PixelFormat> answer :
       {std::optional<PF_PixelFormat>{}, std::optional<PF_PixelFormat>{0x38383838u}}) {
    FakeHost host;
    host.pixel_format = answer;
    PF_EffectWorld output{};
    EffectCall call(&host.in_data, &host.out_data, host.param_list(), &output);
    EXPECT_EQ(DispatchDepth(call), PF_Err_BAD_CALLBACK_PARAM);
    // A running driver would check out parameters or fill the output, so both records must stay
    // empty.
    EXPECT_TRUE(host.checkouts.empty()) << "a driver ran";
    EXPECT_TRUE(host.fills.empty()) << "a driver ran";
  }
}

}  // namespace
}  // namespace orbulet
