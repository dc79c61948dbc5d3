// The fault sweep finds the faults it is for: a tiny effect that renders
// through a suite, a parameter checkout, a temporary world, the iteration
// and a progress report passes it, and copies of it with one flaw each - a
// suite release, a check-in or a cancel lost on one way through - fail it
// with the fault named.
#include <algorithm>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "tests/fault_sweep.h"
#include "host/core/session/fixed_point.h"

namespace orbulet_tests {
namespace {

enum class Flaw {
  kNone,
  kNoReleaseOnError,  // World Suite 2 kept when the render fails
  kNoCheckinOnError,  // the checkout kept when the render fails
  kCancelIgnored,     // its own progress answer dropped
};

constexpr PF_ParamIndex kLevel = 1;

PF_Err CopyPixel(void*, A_long, A_long, PF_Pixel8* in, PF_Pixel8* out) {
  *out = *in;
  return PF_Err_NONE;
}

template <Flaw kFlaw>
PF_Err RenderThroughWorld(PF_InData* in_data, const PF_WorldSuite2& worlds,
                          PF_EffectWorld* output) {
  PF_ProgPtr ref = in_data->effect_ref;
  PF_ParamDef level{};
  PF_Err err = in_data->inter.checkout_param(ref, kLevel, in_data->current_time,
                                             in_data->time_step, in_data->time_scale, &level);
  if (err != PF_Err_NONE) return err;
  PF_EffectWorld scratch{};
  err = worlds.PF_NewWorld(ref, output->width, output->height, true, PF_PixelFormat_ARGB32,
                           &scratch);
  if (err == PF_Err_NONE) {
    const auto red = static_cast<A_u_char>(std::clamp(level.u.fd.value >> 16, 0, 255));
    const PF_Pixel color{255, red, 40, 90};
    err = in_data->utils->fill(ref, &color, nullptr, &scratch);
    if (err == PF_Err_NONE) {
      err = in_data->utils->iterate(in_data, 0, output->height, &scratch, nullptr, nullptr,
                                    CopyPixel, output);
    }
    const PF_Err disposed = worlds.PF_DisposeWorld(ref, &scratch);
    if (err == PF_Err_NONE) err = disposed;
  }
  if (err == PF_Err_NONE) {
    const PF_Err answer = in_data->inter.progress(ref, 1, 1);
    if (kFlaw != Flaw::kCancelIgnored) err = answer;
  }
  if (kFlaw != Flaw::kNoCheckinOnError || err == PF_Err_NONE) {
    in_data->inter.checkin_param(ref, &level);
  }
  return err;
}

template <Flaw kFlaw>
PF_Err TinyEffect(PF_Cmd cmd, PF_InData* in_data, PF_OutData*, PF_ParamDef*[],
                  PF_LayerDef* output, void*) {
  if (cmd == PF_Cmd_PARAMS_SETUP) {
    PF_ParamDef def{};
    def.param_type = PF_Param_FIX_SLIDER;
    def.u.fd = {host::ToFixed(128), 0, host::ToFixed(255), 0, host::ToFixed(255),
                host::ToFixed(128), 1, 0};
    std::snprintf(def.name, sizeof def.name, "Level");
    return in_data->inter.add_param(in_data->effect_ref, -1, &def);
  }
  if (cmd != PF_Cmd_RENDER) return PF_Err_NONE;
  const SPBasicSuite* basic = in_data->pica_basicP;
  const void* suite = nullptr;
  PF_Err err = basic->AcquireSuite(kPFWorldSuite, kPFWorldSuiteVersion2, &suite);
  if (err != PF_Err_NONE) return err;
  if (suite == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
  err = RenderThroughWorld<kFlaw>(in_data, *static_cast<const PF_WorldSuite2*>(suite), output);
  if (kFlaw != Flaw::kNoReleaseOnError || err == PF_Err_NONE) {
    basic->ReleaseSuite(kPFWorldSuite, kPFWorldSuiteVersion2);
  }
  return err;
}

SweepTarget TinyRender(PF_EntryFunc entry) {
  SweepTarget target;
  target.name = "tiny effect";
  target.entry = entry;
  target.prepare = [](host::Session& session) {
    ASSERT_EQ(session.ParamsSetup().error, PF_Err_NONE);
    session.SetInputLayer(host::OwnedWorld::Make(4, 3, host::Depth::k8));
  };
  target.command = SweptCommand::kRender;
  target.settings.path = host::RenderPath::kPlain;
  return target;
}

bool AnyFailureSays(const SweepReport& report, const std::string& text) {
  return std::any_of(report.failures.begin(), report.failures.end(),
                     [&](const std::string& failure) {
                       return failure.find(text) != std::string::npos;
                     });
}

TEST(FaultSweepDetectsTest, TheSoundEffectPasses) {
  const SweepReport report = Sweep(TinyRender(&TinyEffect<Flaw::kNone>));
  EXPECT_GT(report.runs, 10);
  EXPECT_GT(report.visible_pixels, 0);
  for (const std::string& failure : report.failures) ADD_FAILURE() << failure;
}

TEST(FaultSweepDetectsTest, EachFlawFailsTheSweepWithItsFault) {
  struct Case {
    const char* flaw;
    PF_EntryFunc entry;
    const char* failure;  // a part of the failure line it must give
  };
  const Case cases[] = {
      {"a suite release lost", &TinyEffect<Flaw::kNoReleaseOnError>,
       "suite \"PF World Suite\" 2 acquired 1 times, released 0"},
      {"a check-in lost", &TinyEffect<Flaw::kNoCheckinOnError>,
       "1 parameter checkouts never checked in"},
      {"a cancel ignored", &TinyEffect<Flaw::kCancelIgnored>,
       "(progress) failing by error 517: the progress answer 517 became 0"},
  };
  for (const Case& c : cases) {
    const SweepReport report = Sweep(TinyRender(c.entry));
    EXPECT_TRUE(AnyFailureSays(report, c.failure))
        << c.flaw << ": " << report.failures.size() << " failures, none saying " << c.failure;
    // Every flaw shows only where a call fails: the recorded run is clean.
    EXPECT_FALSE(AnyFailureSays(report, "recorded run")) << c.flaw;
  }
}

}  // namespace
}  // namespace orbulet_tests
