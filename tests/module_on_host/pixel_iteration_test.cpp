/*
 * Runs the pixel pass on its own, with a hand-made field in place of a simulated one, and checks
 * both what it writes and how it uses the host. The steps follow a fixed path: an EffectCall wraps
 * the host's records, MakeFrameValues derives the frame, BeginSurfaceContext and
 * CompleteSurfaceContext fill the context around a model set by the test, and RunPixelPass writes
 * the output. A field of -0.2 stands for empty space and 0.1 for the flat inside of a blob. The
 * fixture repeats its tests at the three depths, while the SurfaceContextTest cases look at
 * missing suites and at the context's values.
 */
#include "module/surface/pixel_iteration.h"

#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "module/common/host_error.h"
#include "module/effect/main_entry.h"
#include "host/core/session/host.h"
#include "tests/module_on_host/pixel_depth_of.h"

namespace orbulet {
namespace {

using host::CallKind;
using host::Depth;
using host::HostCall;
using host::OwnedWorld;
using host::RenderSettings;

// The default input layer of the host side is 320 x 240.
constexpr A_long kWidth = 320, kHeight = 240;

// The field is one float per pixel kept in an 8-bit world, which works because four 8-bit channels
// take the same four bytes. Copying the bytes avoids reading or writing a PF_Pixel through a float
// pointer.
OwnedWorld FieldOf(A_long width, A_long height, float value) {
  OwnedWorld field = OwnedWorld::Make(width, height, Depth::k8);
  for (A_long y = 0; y < height; ++y) {
    for (A_long x = 0; x < width; ++x) {
      std::memcpy(&field.Pixel8(x, y), &value, sizeof value);
    }
  }
  return field;
}

// A model whose shading returns the surface colour: a white ambient light at
// Ambient 100 and nothing else.
std::unique_ptr<LightingModel> PassThroughModel(const HostMaths& maths) {
  auto model = std::make_unique<LightingModel>(maths, 1.0, 0.0, 0.0, 0.0, 2.0);
  model->AddAmbientLight({1.0, 1.0, 1.0});
  return model;
}

CallKind IterateKindOf(Depth depth) {
  switch (depth) {
    case Depth::k16:
      return CallKind::kIterate16;
    case Depth::kFloat:
      return CallKind::kIterateFloat;
    // k8 leaves the switch for the final return, so the function also yields a value for a depth
    // outside the enumerators.
    case Depth::k8:
      break;
  }
  return CallKind::kIterate8;
}

// The session is shared by the passes of one test, so an input layer set once serves each later
// RunPass. Recording has to be on for the call log that the tests filter.
class PixelIterationTest : public ::testing::TestWithParam<Depth> {
 protected:
  PixelIterationTest() : session_(&MainEntry) {
    session_.SetRecording(true);
    session_.ParamsSetup();
  }

  // Runs the pixel pass of one frame over `field` into `output`; the
  // context is checked by `inspect` while the call still holds its suites.
  template <typename Inspect>
  PF_Err RunPass(const RenderSettings& settings, const OwnedWorld& field,
                 OwnedWorld& output, double opacity_factor, Inspect inspect) {
    HostCall host(session_, 10, settings);
    PF_Err err = PF_Err_NONE;
    {
      // The inner block ends the EffectCall before the suite counts are copied, so that suites
      // released by its destructor are in the count.
      EffectCall call(&host.in_data(), &host.out_data(), host.params(),
                      output.world());
      call.input = host.input().world();
      const PixelDepth depth = testing::PixelDepthOf(settings.depth);
      const FrameValues frame =
          MakeFrameValues(call, depth);
      SurfaceContext context;
      BeginSurfaceContext(call, depth, context);
      // The model is built from the frame's maths, so it has to come after MakeFrameValues, and it
      // must be in place before RunPixelPass shades with it.
      context.model = PassThroughModel(frame.maths);
      CompleteSurfaceContext(call, frame, field.world(), opacity_factor,
                             context);
      err = RunPixelPass(call, depth, context);
      inspect(host, call, context);
    }
    // Copied out because the HostCall that owns the counts ends with this function; the test then
    // checks the balance through suites_.
    suites_ = host.suites();
    return err;
  }

  host::Session session_;
  host::SuiteCounts suites_;
};

TEST_P(PixelIterationTest, EmptyFieldClearsAlphaThroughTheDepthsIteration) {
  RenderSettings settings;
  settings.depth = GetParam();
  const OwnedWorld field = FieldOf(kWidth, kHeight, -0.2f);
  // Left uncleared, so that colour channels the pass does not touch can be told from ones it sets
  // to zero. The clone keeps that content for comparison.
  OwnedWorld output = OwnedWorld::Make(kWidth, kHeight, settings.depth,
                                       /*clear=*/false);
  const OwnedWorld before = output.Clone();

  const PF_Err err = RunPass(
      settings, field, output, 0.0,
      [&](HostCall& host, EffectCall&, SurfaceContext&) {
        const auto log = host.log();
        const auto iterations = host::Filter(log, IterateKindOf(settings.depth));
        ASSERT_EQ(iterations.size(), 1u);
        EXPECT_EQ(iterations[0].current, 0);
        // The host's iteration counts rows, so a full pass runs from 0 to 240, and having no
        // rectangle means the whole world is covered.
        EXPECT_EQ(iterations[0].total, kHeight);
        EXPECT_FALSE(iterations[0].has_rect);
        // The float iteration suite is held only for the iteration itself.
        const auto iterate_float = host::BalanceOf(
            host.suites(), kPFIterateFloatSuite, kPFIterateFloatSuiteVersion1);
        const int expected = settings.depth == Depth::kFloat ? 1 : 0;
        // The EffectCall is still alive here, so an equal release count shows that the pass gave
        // the suite back itself and did not leave it to the call's destructor.
        EXPECT_EQ(iterate_float.acquired, expected);
        EXPECT_EQ(iterate_float.released, expected);
      });
  EXPECT_EQ(err, PF_Err_NONE);
  EXPECT_TRUE(host::Balanced(suites_));

  // Steps of 7 and 5 visit 35 rows by 64 columns, 2240 pixels spread over the frame, instead of
  // all 76800.
  for (A_long y = 0; y < kHeight; y += 7) {
    for (A_long x = 0; x < kWidth; x += 5) {
      const PF_PixelFloat out = output.ReadAsFloat(x, y);
      const PF_PixelFloat old = before.ReadAsFloat(x, y);
      ASSERT_EQ(out.alpha, 0.0f) << x << "," << y;
      ASSERT_EQ(out.red, old.red);
      ASSERT_EQ(out.blue, old.blue);
    }
  }
}

TEST_P(PixelIterationTest, CoveredPixelsShowTheInputAtBothQualities) {
  // 40, 120 and 200 survive the trip to 0..1 and back at 8 bits exactly;
  // at 16 bits and float every value does.
  OwnedWorld layer = OwnedWorld::Make(kWidth, kHeight, Depth::k8);
  for (A_long y = 0; y < kHeight; ++y) {
    for (A_long x = 0; x < kWidth; ++x) layer.Pixel8(x, y) = {255, 40, 120, 200};
  }
  session_.SetInputLayer(std::move(layer));
  // A flat interior faces the viewer: no displacement, no rim.
  const OwnedWorld field = FieldOf(kWidth, kHeight, 0.1f);

  // The first pixel, the centre and the last pixel, so that an offset or a clamp that is wrong at
  // either edge shows up.
  const std::pair<A_long, A_long> probes[] = {{0, 0}, {160, 120}, {319, 239}};
  for (const A_long quality : {PF_Quality_LO, PF_Quality_HI}) {
    RenderSettings settings;
    settings.depth = GetParam();
    settings.quality = quality;
    OwnedWorld output = OwnedWorld::Make(kWidth, kHeight, settings.depth);
    PF_PixelFloat input[std::size(probes)];
    EXPECT_EQ(RunPass(settings, field, output, 0.0,
                      [&](HostCall& host, EffectCall&, SurfaceContext&) {
                        for (std::size_t i = 0; i < std::size(probes); ++i) {
                          // Read inside the callback because the input world belongs to the
                          // HostCall, which is gone once RunPass returns.
                          input[i] = host.input().ReadAsFloat(probes[i].first,
                                                              probes[i].second);
                        }
                      }),
              PF_Err_NONE);
    // The layer as the host hands it out at this depth, channel for channel.
    for (std::size_t i = 0; i < std::size(probes); ++i) {
      const PF_PixelFloat out =
          output.ReadAsFloat(probes[i].first, probes[i].second);
      EXPECT_EQ(out.alpha, 1.0f) << quality << " " << i;
      EXPECT_EQ(out.red, input[i].red) << quality << " " << i;
      EXPECT_EQ(out.green, input[i].green);
      EXPECT_EQ(out.blue, input[i].blue);
      // Ties the comparison above to the known layer colour. The tolerance leaves room for 16-bit
      // rounding, where one step is 1/32768, about 0.00003.
      EXPECT_NEAR(out.red, 40 / 255.0, 1e-4);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, PixelIterationTest,
                         ::testing::Values(Depth::k8, Depth::k16,
                                           Depth::kFloat));

// Each depth needs its own sampling suite, and float needs an iteration suite as well, hence its
// two rows. A missing suite comes out as a thrown HostError, not as a return value.
TEST(SurfaceContextTest, MissingSamplingOrIterationSuiteRaises516) {
  const struct {
    Depth depth;
    const char* suite;
  } cases[] = {{Depth::k8, kPFSampling8Suite},
               {Depth::k16, kPFSampling16Suite},
               {Depth::kFloat, kPFSamplingFloatSuite},
               {Depth::kFloat, kPFIterateFloatSuite}};
  for (const auto& c : cases) {
    host::Session session(&MainEntry);
    session.SetRecording(true);
    session.ParamsSetup();
    host::FaultPlan faults;
    // The key is the suite's name with version 1. The plan is given to the session before the
    // HostCall is made from it.
    faults.unavailable_suites.insert({c.suite, 1});
    session.SetFaults(faults);
    RenderSettings settings;
    settings.depth = c.depth;
    HostCall host(session, 10, settings);
    OwnedWorld output = OwnedWorld::Make(kWidth, kHeight, c.depth);
    const OwnedWorld field = FieldOf(kWidth, kHeight, -0.2f);
    EffectCall call(&host.in_data(), &host.out_data(), host.params(),
                    output.world());
    call.input = host.input().world();
    const PixelDepth depth = testing::PixelDepthOf(c.depth);
    const FrameValues frame =
        MakeFrameValues(call, depth);
    // Starts as no error, so a run that throws nothing fails the expectation below.
    PF_Err raised = PF_Err_NONE;
    // The whole sequence sits in the try block, so the test does not fix which step notices the
    // missing suite. The context is destroyed during unwinding, before the handler runs.
    try {
      SurfaceContext context;
      BeginSurfaceContext(call, depth, context);
      context.model = PassThroughModel(frame.maths);
      CompleteSurfaceContext(call, frame, field.world(), 0.0, context);
      RunPixelPass(call, depth, context);
    } catch (const HostError& e) {
      raised = e.code;
    }
    EXPECT_EQ(raised, PF_Err_BAD_CALLBACK_PARAM) << c.suite;
  }
}

TEST(SurfaceContextTest, FilledFromTheFrameInBufferAndWorkingUnits) {
  host::Session session(&MainEntry);
  session.SetRecording(true);
  session.ParamsSetup();
  RenderSettings settings;
  // Aspect 2 divided by a horizontal scale of 1/2 gives the 4 working units per column that the
  // expectations below build on.
  settings.pixel_aspect_ratio = {2, 1};
  settings.downsample_x = {1, 2};
  settings.quality = PF_Quality_HI;
  HostCall host(session, 10, settings);
  OwnedWorld output =
      OwnedWorld::Make(host.input().width(), host.input().height(), Depth::k8);
  const OwnedWorld field = FieldOf(output.width(), output.height(), -0.2f);
  EffectCall call(&host.in_data(), &host.out_data(), host.params(),
                  output.world());
  call.input = host.input().world();
  FrameValues frame =
      MakeFrameValues(call, PixelDepth::DEPTH_8);
  // Two different offsets, so that swapped axes would be noticed.
  frame.buffer_offset.x = 3.0;
  frame.buffer_offset.y = 5.0;

  SurfaceContext context;
  BeginSurfaceContext(call, PixelDepth::DEPTH_8, context);
  // No model is set here: completing the context does not need one, and the pixel pass is not run.
  CompleteSurfaceContext(call, frame, field.world(), 0.25, context);

  // Square pixels twice as wide as tall, at half horizontal resolution: one
  // buffer column is 4 working units, one row 1.
  EXPECT_NE(context.area_sample8, nullptr);
  // Only the sampler of the current depth is fetched; the 16-bit one stays null.
  EXPECT_EQ(context.area_sample16, nullptr);
  EXPECT_EQ(context.opacity_factor, 0.25);
  // The last working coordinate is the full extent less one: an input 160 columns wide would give
  // 160 * 4 - 1 = 639, and a displacement of 640 / 8 = 80.
  EXPECT_EQ(context.max_x, host.input().width() * 4.0 - 1.0);
  EXPECT_EQ(context.max_y, host.input().height() - 1.0);
  EXPECT_EQ(context.displacement, host.input().width() * 4.0 * 0.125);
  EXPECT_EQ(context.step_x, 4.0);
  EXPECT_EQ(context.step_y, 1.0);
  // Turns working units into 16.16 fixed-point buffer columns: 65536 is one whole column, and
  // 65536 / 4 = 16384 is one working unit.
  EXPECT_EQ(context.to_fixed_x, 16384.0);
  EXPECT_EQ(context.to_fixed_y, 65536.0);
  EXPECT_EQ(context.slope_x, 1.0);
  EXPECT_EQ(context.slope_y, 4.0);
  EXPECT_EQ(context.offset.x, 3.0);
  EXPECT_EQ(context.offset.y, 5.0);
  EXPECT_TRUE(context.high_quality);
  EXPECT_EQ(context.field.data, field.world().data);
  EXPECT_EQ(context.field.rowbytes, field.rowbytes());
  // The stride counts floats, not bytes, hence the division by the four bytes of a float.
  EXPECT_EQ(context.field_stride, field.rowbytes() / 4);
  EXPECT_EQ(context.samp.src, call.input);
  EXPECT_EQ(context.samp.x_radius, 0);
  EXPECT_EQ(context.samp.area, 0);
  EXPECT_EQ(context.effect_ref, host.in_data().effect_ref);
  // The host's own maths functions, taken from its records.
  EXPECT_EQ(context.maths.sqrt, host.in_data().utils->ansi.sqrt);
  EXPECT_EQ(context.maths.pow, host.in_data().utils->ansi.pow);
}

}  // namespace
}  // namespace orbulet
