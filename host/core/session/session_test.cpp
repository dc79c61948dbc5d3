// Sessions with a small probe effect (and, lightly, the real module): command
// records, the two render paths and their geometry, worlds and threads.
#include "host/core/session/session.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "host/core/session/fixed_point.h"

namespace host {
namespace {

// ---- The probe effect -------------------------------------------------------
// One slider, "Level"; every output pixel is the input pixel at the same layer
// position with green set to Level x 50. Each render also makes, fills and
// disposes one temporary world of the output's size.
constexpr PF_ParamIndex kLevel = 1;
// Four different values, so a channel that was skipped or swapped during the fill would show in
// the stored temporary world.
constexpr PF_Pixel kTempMark{1, 2, 3, 4};

// Lives on the stack of ProbeRenderInto and reaches ProbePixel as the refcon. The pixel calls only
// read it, so they can share one instance.
struct ProbeRender {
  const PF_EffectWorld* input;
  A_long offset_x, offset_y;  // output pixel (0, 0) in input pixels
  A_u_char green;
};

// Ignores the source pixel argument, because the iteration is started without a source world, and
// looks up the input itself. With an output origin of (1, 0) and an input origin of (0, 0),
// offset_x is 1 and output pixel (0, 0) copies input pixel (1, 0).
PF_Err ProbePixel(void* refcon, A_long x, A_long y, PF_Pixel*, PF_Pixel* out) {
  const auto& r = *static_cast<const ProbeRender*>(refcon);
  // The row is reached in bytes through rowbytes, because a row may be longer than its pixels;
  // only the step along x counts in pixels.
  const auto* row = reinterpret_cast<const PF_Pixel*>(
      static_cast<const char*>(r.input->data) + (y + r.offset_y) * r.input->rowbytes);
  *out = row[x + r.offset_x];
  out->green = r.green;
  return PF_Err_NONE;
}

// Shared by the plain and the smart render commands, so both make the same host calls from here
// on. RenderKeepsTemporaryWorldsAndLogsInOrder expects exactly this sequence; a call added or
// moved here must be changed there too.
PF_Err ProbeRenderInto(PF_InData* in, const PF_EffectWorld* input, PF_EffectWorld* output) {
  PF_ParamDef level;
  in->inter.checkout_param(in->effect_ref, kLevel, in->current_time, in->time_step,
                           in->time_scale, &level);
  in->inter.checkin_param(in->effect_ref, &level);

  const void* suite = nullptr;
  if (PF_Err err = in->pica_basicP->AcquireSuite(kPFWorldSuite, 1, &suite)) return err;
  const auto* worlds = static_cast<const PF_WorldSuite1*>(suite);
  PF_EffectWorld temp;
  PF_Err err = worlds->new_world(in->effect_ref, output->width, output->height, 0, &temp);
  if (!err) err = in->utils->fill(in->effect_ref, &kTempMark, nullptr, &temp);
  if (!err) err = worlds->dispose_world(in->effect_ref, &temp);
  // Released before err is looked at, so a failed world call still leaves the suite acquired and
  // released equally often.
  in->pica_basicP->ReleaseSuite(kPFWorldSuite, 1);
  if (err) return err;

  // The difference of the origins places a region output over the right part of the input. Green
  // multiplies before it divides, so fractions of Level count: 0.5 gives 25, 2 gives 100, and the
  // slider's top of 4 gives 200, which still fits in 8 bits.
  ProbeRender render{input, output->origin_x - input->origin_x,
                     output->origin_y - input->origin_y,
                     static_cast<A_u_char>(level.u.fd.value * 50 / PF_FIXED_ONE)};
  // Passes neither an area nor a source world: the whole output is visited, and ProbePixel takes
  // its input from the refcon.
  return in->utils->iterate(in, 0, output->height, nullptr, nullptr, &render, ProbePixel, output);
}

PF_Err ProbeEntry(PF_Cmd cmd, PF_InData* in, PF_OutData* out, PF_ParamDef* params[],
                  PF_LayerDef* output, void* extra) {
  switch (cmd) {
    case PF_Cmd_GLOBAL_SETUP:
      out->my_version = 7;
      out->out_flags |= PF_OutFlag_DEEP_COLOR_AWARE;
      return PF_Err_NONE;
    case PF_Cmd_ABOUT: {
      // return_msg is both the text that comes in and the buffer that is written. The copy keeps
      // sprintf from reading the string it is overwriting.
      char earlier[PF_MAX_RETURN_MSG_LEN];
      in->utils->ansi.strcpy(earlier, out->return_msg);
      in->utils->ansi.sprintf(out->return_msg, "Probe %d: %s", 7, earlier);
      return PF_Err_NONE;
    }
    // Index 0 is the input layer, so the order of the two add_param calls makes "Level" index 1,
    // which kLevel relies on, and "Spot" index 2.
    case PF_Cmd_PARAMS_SETUP: {
      PF_ParamDef def{};
      def.param_type = PF_Param_FIX_SLIDER;
      in->utils->ansi.strcpy(def.name, "Level");
      def.u.fd = {PF_FIXED_ONE, 0, 4 * PF_FIXED_ONE, 0, 4 * PF_FIXED_ONE, PF_FIXED_ONE, 1, 0};
      if (PF_Err err = in->inter.add_param(in->effect_ref, -1, &def)) return err;
      def = {};
      def.param_type = PF_Param_POINT;
      in->utils->ansi.strcpy(def.name, "Spot");
      def.u.td = {ToFixed(25), ToFixed(75), ToFixed(25), ToFixed(75), false};
      if (PF_Err err = in->inter.add_param(in->effect_ref, -1, &def)) return err;
      // Counts the input layer as well as the two added parameters. An add_param error returns
      // before this line, which leaves num_params at 0.
      out->num_params = 3;
      return PF_Err_NONE;
    }
    case PF_Cmd_RENDER:
      return ProbeRenderInto(in, &params[0]->u.ld, output);
    case PF_Cmd_SMART_PRE_RENDER: {
      auto* pre = static_cast<PF_PreRenderExtra*>(extra);
      // Forwards the host's request unchanged as the request for the layer. The rectangle that
      // comes back, clamped to the layer, becomes result_rect and so decides the size and origin
      // of the output world.
      PF_RenderRequest request = pre->input->output_request;
      PF_CheckoutResult result;
      PF_Err err = pre->cb->checkout_layer(in->effect_ref, 0, 0, &request, in->current_time,
                                           in->time_step, in->time_scale, &result);
      pre->output->result_rect = result.result_rect;
      pre->output->max_result_rect = result.max_result_rect;
      return err;
    }
    case PF_Cmd_SMART_RENDER: {
      auto* smart = static_cast<PF_SmartRenderExtra*>(extra);
      PF_EffectWorld* input = nullptr;
      PF_EffectWorld* world = nullptr;
      // The id 0 must be the one used in the pre-render checkout, because the host finds the
      // layer's pixels by that id.
      if (PF_Err err = smart->cb->checkout_layer_pixels(in->effect_ref, 0, &input)) return err;
      if (PF_Err err = smart->cb->checkout_output(in->effect_ref, &world)) return err;
      return ProbeRenderInto(in, input, world);
    }
    default:
      return PF_Err_NONE;
  }
}

// ---- Helpers -----------------------------------------------------------------
OwnedWorld Gradient(A_long width, A_long height) {
  OwnedWorld layer = OwnedWorld::Make(width, height, Depth::k8);
  for (A_long y = 0; y < height; ++y) {
    for (A_long x = 0; x < width; ++x) {
      // Red encodes the column and blue the row, so a shifted or misread pixel shows up. Green
      // stays 0 to make the probe's own value visible. The factors fit in a byte up to 9 columns
      // and 7 rows; beyond that the values would wrap.
      layer.Pixel8(x, y) = {255, static_cast<A_u_char>(x * 30), 0, static_cast<A_u_char>(y * 40)};
    }
  }
  return layer;
}

::testing::AssertionResult SamePixels(const OwnedWorld& a, const OwnedWorld& b) {
  // Depth must match too, because the rows are compared as raw bytes with a single pixel size for
  // both worlds.
  if (a.width() != b.width() || a.height() != b.height() || a.depth() != b.depth()) {
    return ::testing::AssertionFailure() << "sizes " << a.width() << "x" << a.height()
                                         << " and " << b.width() << "x" << b.height();
  }
  // Covers the pixels of a row but not its padding, and each world steps by its own rowbytes, so
  // worlds with different row lengths can still be equal. Origins are not compared.
  const auto size = static_cast<std::size_t>(BytesPerPixel(a.depth()) * a.width());
  for (A_long y = 0; y < a.height(); ++y) {
    const auto* row_a = static_cast<const char*>(a.world().data) + y * a.rowbytes();
    const auto* row_b = static_cast<const char*>(b.world().data) + y * b.rowbytes();
    if (std::memcmp(row_a, row_b, size) != 0) {
      return ::testing::AssertionFailure() << "row " << y << " differs";
    }
  }
  return ::testing::AssertionSuccess();
}

class SessionTest : public ::testing::Test {
 protected:
  SessionTest() : session(ProbeEntry) {
    // Recording is off by default, and the tests that read logs, suite counts or stored temporary
    // worlds need it on.
    session.SetRecording(true);
    session.SetInputLayer(Gradient(7, 5));
    // Fills the parameter list, so that tests can set or animate kLevel without running the setup
    // command themselves.
    session.ParamsSetup();
  }
  Session session;
};

TEST_F(SessionTest, CommandsReportTheirRecords) {
  const CommandResult setup = session.GlobalSetup();
  EXPECT_EQ(setup.error, PF_Err_NONE);
  EXPECT_EQ(setup.out_data.my_version, 7u);
  EXPECT_EQ(setup.out_data.out_flags, PF_OutFlag_DEEP_COLOR_AWARE);
  EXPECT_STREQ(session.About("earlier").out_data.return_msg, "Probe 7: earlier");

  ASSERT_EQ(session.params().size(), 3);
  EXPECT_STREQ(session.params().definitions().at(kLevel).name, "Level");
  // The point default is in percent of the 7 x 5 layer.
  const ParamValue spot = session.params().ValueAt(2, 0, 7, 5);
  // 25% of the width 7 is 1.75, and 75% of the height 5 is 3.75.
  EXPECT_DOUBLE_EQ(spot.x, 1.75);
  EXPECT_DOUBLE_EQ(spot.y, 3.75);
}

// Calls share one converted copy of the layer, so the layer each call sees
// must follow SetInputLayer, and what one call writes into its input must
// not reach the next.
TEST_F(SessionTest, EachCallGetsItsOwnCopyOfTheCurrentLayer) {
  const OwnedWorld original = Gradient(7, 5);
  RenderSettings deep;
  deep.depth = Depth::k16;
  deep.downsample_x = {1, 2};
  {
    // The block ends the writing call before the readers start. Its changed pixel (3, 2) must not
    // show up in them.
    HostCall writer(session, 0);
    writer.input().Pixel8(3, 2) = {1, 2, 3, 4};
  }
  for (int round = 0; round < 2; ++round) {  // the second meets the kept copies
    HostCall reader(session, 0);
    EXPECT_TRUE(SamePixels(reader.input(), original));
    HostCall deep_reader(session, 0, deep);
    // Half of 7 columns is 3.5, rounded up to 4.
    ASSERT_EQ(deep_reader.input().width(), 4);
    // Column 1 at half width comes from column 2 of the layer, whose red is 2 x 30 = 60. Scaled
    // from 0..255 to 0..32768 with rounding, that is (60 x 32768 + 128) / 255 = 7710.
    EXPECT_EQ(deep_reader.input().Pixel16(1, 2).red,
              (original.Pixel8(2, 2).red * 32768 + 128) / 255);
  }
  // The new layer also has another size, so a converted copy kept from the old one would fail the
  // comparison at once.
  session.SetInputLayer(Gradient(3, 2));
  HostCall after(session, 0);
  EXPECT_TRUE(SamePixels(after.input(), Gradient(3, 2)));
}

TEST_F(SessionTest, FailingAddParamKeepsTheParametersAddedBefore) {
  FaultPlan faults;
  // The plan counts calls from 1: adding "Level" succeeds and adding "Spot" fails.
  faults.add_param = {2, PF_Err_OUT_OF_MEMORY};
  session.SetFaults(faults);
  const CommandResult setup = session.ParamsSetup();
  EXPECT_EQ(setup.error, PF_Err_OUT_OF_MEMORY);
  EXPECT_EQ(setup.out_data.num_params, 0);
  // The fixture's own setup had already stored three parameters, so a size of 2 also shows that a
  // new setup replaces the list and does not append to it.
  EXPECT_EQ(session.params().size(), 2);  // the layer and "Level"
}

TEST_F(SessionTest, PlainAndSmartPathsRenderTheSameFrame) {
  struct Case { PF_RationalScale x, y; A_long width, height; };
  // Sizes round up: 7 x 1/2 = 3.5 gives 4 and 5 x 1/2 = 2.5 gives 3; 7 x 2/3 = 4.67 gives 5 and 5
  // x 1/3 = 1.67 gives 2. The last case scales the axes differently, so mixing them up would show.
  const Case cases[] = {{{1, 1}, {1, 1}, 7, 5}, {{1, 2}, {1, 2}, 4, 3}, {{2, 3}, {1, 3}, 5, 2}};
  session.params().SetValue(kLevel, 2);
  for (const Case& c : cases) {
    RenderSettings settings;
    settings.downsample_x = c.x;
    settings.downsample_y = c.y;
    settings.path = RenderPath::kPlain;
    const FrameResult plain = session.RenderFrame(30, settings);
    settings.path = RenderPath::kSmart;
    const FrameResult smart = session.RenderFrame(30, settings);
    ASSERT_EQ(plain.error, PF_Err_NONE);
    ASSERT_EQ(smart.error, PF_Err_NONE);
    EXPECT_EQ(plain.output.width(), c.width);
    EXPECT_EQ(plain.output.height(), c.height);
    // The smart path reports the whole downsampled layer as its largest result, which must agree
    // with the size of the plain output.
    EXPECT_EQ(smart.pre_render.max_result_rect.right, c.width);
    EXPECT_EQ(smart.pre_render.max_result_rect.bottom, c.height);
    EXPECT_TRUE(SamePixels(plain.frame, smart.frame));
    // Level 2 x 50. It shows that the effect really ran, which two equal but untouched frames
    // would not.
    EXPECT_EQ(plain.frame.Pixel8(1, 1).green, 100);
  }
}

// A program that wants the frame alone lets it take the output's pixels
// where the output is the whole frame; a region still composes into a
// frame of its own.
TEST_F(SessionTest, FrameTakesTheOutputsPixelsOnlyWhenAskedAndWhole) {
  session.params().SetValue(kLevel, 2);
  for (const RenderPath path : {RenderPath::kPlain, RenderPath::kSmart}) {
    for (const bool region : {false, true}) {
      SCOPED_TRACE(std::string(path == RenderPath::kPlain ? "plain" : "smart") +
                   (region ? ", region" : ""));
      RenderSettings settings;
      settings.path = path;
      // Left, top, right, bottom: 3 x 3 pixels inside the 7 x 5 layer, touching none of its edges.
      if (region) settings.region = PF_LRect{2, 1, 5, 4};
      const FrameResult kept = session.RenderFrame(30, settings);
      settings.keep_output = false;
      const FrameResult taken = session.RenderFrame(30, settings);
      ASSERT_EQ(taken.error, PF_Err_NONE);
      EXPECT_TRUE(SamePixels(kept.frame, taken.frame));
      // The size of the output stays readable after its pixels have moved to the frame.
      EXPECT_EQ(taken.output.width(), kept.output.width());
      EXPECT_EQ(taken.output.height(), kept.output.height());
      // The plain path renders the whole layer even when a region is set, so only the smart path
      // with a region yields an output smaller than the frame.
      const bool whole = path == RenderPath::kPlain || !region;
      EXPECT_EQ(taken.output.has_pixels(), !whole);
      EXPECT_TRUE(kept.output.has_pixels());
    }
  }
}

TEST_F(SessionTest, RegionBecomesTheRequestAndTheOutputsOrigin) {
  RenderSettings settings;
  settings.downsample_x = {1, 2};
  settings.downsample_y = {1, 2};
  // Halved, the edges are 1.5, 0.5, 3.5 and 2.5. Left and top round down and right and bottom
  // round up, so the request {1, 0, 4, 3} covers every pixel the region touches.
  settings.region = PF_LRect{3, 1, 7, 5};  // full-resolution pixels
  const FrameResult smart = session.RenderFrame(0, settings);
  ASSERT_EQ(smart.error, PF_Err_NONE);
  ASSERT_EQ(smart.layer_checkouts.size(), 1u);
  const PF_LRect request = smart.layer_checkouts[0].request.rect;
  EXPECT_EQ(request.left, 1);
  EXPECT_EQ(request.top, 0);
  EXPECT_EQ(request.right, 4);
  EXPECT_EQ(request.bottom, 3);
  EXPECT_EQ(smart.output.world().origin_x, 1);
  EXPECT_EQ(smart.output.world().origin_y, 0);
  EXPECT_EQ(smart.output.width(), 3);
  EXPECT_EQ(smart.output.height(), 3);

  // The plain frame holds all 4 x 3 pixels and serves as the reference: the smart frame must match
  // it from column 1 on and stay transparent in column 0.
  settings.path = RenderPath::kPlain;
  const FrameResult plain = session.RenderFrame(0, settings);
  for (A_long y = 0; y < 3; ++y) {
    for (A_long x = 0; x < 4; ++x) {
      const PF_Pixel& got = smart.frame.Pixel8(x, y);
      if (x >= 1) {
        EXPECT_EQ(std::memcmp(&got, &plain.frame.Pixel8(x, y), sizeof got), 0) << x << "," << y;
      } else {
        EXPECT_EQ(got.alpha, 0) << "outside the region";
      }
    }
  }
}

TEST_F(SessionTest, RenderKeepsTemporaryWorldsAndLogsInOrder) {
  for (const RenderPath path : {RenderPath::kPlain, RenderPath::kSmart}) {
    RenderSettings settings;
    settings.path = path;
    const FrameResult frame = session.RenderFrame(0, settings);
    ASSERT_EQ(frame.temporary_worlds.size(), 1u);
    // The effect has already disposed of this world; the host keeps it with its pixels for
    // inspection. Pixel (6, 4) is the last of 7 x 5, so the fill reached the far corner.
    EXPECT_EQ(frame.temporary_worlds[0].width(), 7);
    EXPECT_EQ(frame.temporary_worlds[0].Pixel8(6, 4).blue, kTempMark.blue);
    EXPECT_EQ(frame.leaked_worlds, 0);
    EXPECT_TRUE(Balanced(frame.suites));

    std::vector<CallKind> order;
    for (const CallRecord& r : frame.log) {
      // Progress records come from within the iteration and are left out, so the comparison covers
      // just the calls the probe makes itself.
      if (r.kind != CallKind::kProgress) order.push_back(r.kind);
    }
    std::vector<CallKind> expected = {
        CallKind::kCheckoutParam, CallKind::kCheckinParam, CallKind::kAcquireSuite,
        CallKind::kNewWorld,      CallKind::kFill,         CallKind::kDisposeWorld,
        CallKind::kReleaseSuite,  CallKind::kIterate8};
    if (path == RenderPath::kSmart) {
      // The log spans both smart passes: the layer checkout belongs to the pre-render, the other
      // two to the render, and all three come before the shared part.
      expected.insert(expected.begin(), {CallKind::kCheckoutLayer, CallKind::kCheckoutLayerPixels,
                                         CallKind::kCheckoutOutput});
    }
    EXPECT_EQ(order, expected);
  }
}

TEST_F(SessionTest, ConcurrentRendersMatchSerialOnes) {
  session.params().SetKeyframes(kLevel, {{0.0, ParamValue::Scalar(0)}, {1.0, ParamValue::Scalar(4)}});
  constexpr int kThreads = 6;
  // Sized beforehand, so each thread assigns to an element of its own and the vectors never
  // reallocate while threads run.
  std::vector<FrameResult> serial(kThreads), parallel(kThreads);
  for (int i = 0; i < kThreads; ++i) serial[i] = session.RenderFrame(i * 5);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    // i is captured by value because the loop goes on changing it while the threads run.
    threads.emplace_back([&, i] { parallel[i] = session.RenderFrame(i * 5); });
  }
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < kThreads; ++i) {
    EXPECT_TRUE(SamePixels(serial[i].frame, parallel[i].frame)) << i;
    // Equal counts show that no render's calls ended up in the log of another.
    EXPECT_EQ(parallel[i].log.size(), serial[i].log.size()) << i;
  }
  // Guards the test itself: if the keyframes had no effect, all frames would be alike and a mix-up
  // between threads would go unnoticed.
  EXPECT_NE(serial[1].frame.Pixel8(0, 0).green, serial[2].frame.Pixel8(0, 0).green);
}

// ---- Loading modules -------------------------------------------------------------
TEST(LoadedModuleTest, ExplainsWhyAModuleCannotBeUsed) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path();
  const std::string missing = (dir / "orbulet_no_such_module.so").string();
  const std::string not_a_library = (dir / "orbulet_not_a_library.so").string();
  std::ofstream(not_a_library) << "plain text";
  Dl_info info{};
  // Finds a real library that loads but has no MainEntry by asking which file holds std::cos. The
  // cast picks the double overload, since an overloaded name has no single address.
  ASSERT_NE(dladdr(reinterpret_cast<void*>(static_cast<double (*)(double)>(std::cos)), &info), 0);
  const std::string without_entry = info.dli_fname;  // the maths library

  struct Case { std::string path; std::string reason; };
  for (const Case& c : {Case{missing, "not found"}, Case{not_a_library, "cannot load"},
                        Case{without_entry, "no MainEntry"}}) {
    try {
      LoadedModule module(c.path);
      // Reached only when the constructor did not throw, which is a failure for all three paths.
      ADD_FAILURE() << c.path << " loaded";
    } catch (const ModuleLoadError& error) {
      EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
      EXPECT_NE(std::string(error.what()).find(c.path), std::string::npos) << error.what();
    }
  }
  std::filesystem::remove(not_a_library);
}

TEST(LoadedModuleTest, DrivesTheBuiltModuleLikeAHost) {
  Session session(std::make_shared<const LoadedModule>(ORBULET_MODULE_PATH));
  const CommandResult setup = session.GlobalSetup();
  EXPECT_EQ(setup.error, PF_Err_NONE);
  // A session records nothing unless asked to.
  EXPECT_TRUE(setup.log.empty());
  EXPECT_TRUE(setup.out_data.out_flags2 & PF_OutFlag2_SUPPORTS_SMART_RENDER);
  EXPECT_EQ(session.ParamsSetup().error, PF_Err_NONE);
  EXPECT_EQ(session.params().size(), 33);

  // The two render paths agree on a frame with live particles.
  session.SetInputLayer(Gradient(8, 6));
  RenderSettings settings;
  settings.path = RenderPath::kPlain;
  const FrameResult plain = session.RenderFrame(45, settings);
  int covered = 0;
  for (A_long y = 0; y < plain.frame.height(); ++y) {
    // Counts the pixels that are not fully transparent. Without this check, two empty frames would
    // pass the comparison of the paths below.
    for (A_long x = 0; x < plain.frame.width(); ++x) covered += plain.frame.Pixel8(x, y).alpha != 0;
  }
  EXPECT_GT(covered, 0) << "no blob in the frame";
  settings.path = RenderPath::kSmart;
  const FrameResult smart = session.RenderFrame(45, settings);
  EXPECT_EQ(plain.error, PF_Err_NONE);
  EXPECT_EQ(smart.error, PF_Err_NONE);
  EXPECT_TRUE(SamePixels(plain.frame, smart.frame));
  EXPECT_TRUE(smart.log.empty());
  EXPECT_TRUE(smart.suites.empty());
  EXPECT_TRUE(smart.audit.host_calls.empty());
  EXPECT_TRUE(Balanced(smart.suites));
  EXPECT_EQ(smart.leaked_worlds, 0);
}

}  // namespace
}  // namespace host
