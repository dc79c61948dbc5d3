// What the host's bookkeeping costs per callback: one command's worth of
// parameter checkouts and suite acquisitions, with the session recording
// (as tests run it) and not (as programs do).
#include <benchmark/benchmark.h>

#include "host/core/session/host.h"

namespace {

constexpr int kCheckouts = 400;  // about what one render of the module makes
constexpr int kSuites = 12;

PF_Err NoModule(PF_Cmd, PF_InData*, PF_OutData*, PF_ParamDef*[], PF_LayerDef*, void*) {
  return PF_Err_NONE;
}

void BM_HostCallbacks(benchmark::State& state) {
  host::Session session(NoModule);
  session.SetRecording(state.range(0) != 0);
  host::ParamDefinitions definitions;
  PF_ParamDef slider{};
  slider.param_type = PF_Param_FIX_SLIDER;
  slider.u.fd = {0, 0, host::ToFixed(100), 0, host::ToFixed(100), 0, 1, 0};
  definitions.Append(slider);
  session.params().Reset(definitions);
  for (auto _ : state) {
    host::HostCall call(session, 0);
    const PF_InData& in = call.in_data();
    for (int i = 0; i < kSuites; ++i) {
      const void* suite = nullptr;
      in.pica_basicP->AcquireSuite(kAEGPPFInterfaceSuite, kAEGPPFInterfaceSuiteVersion1, &suite);
      in.pica_basicP->ReleaseSuite(kAEGPPFInterfaceSuite, kAEGPPFInterfaceSuiteVersion1);
    }
    for (int i = 0; i < kCheckouts; ++i) {
      PF_ParamDef record{};
      in.inter.checkout_param(in.effect_ref, 1, 0, 1, 30, &record);
      in.inter.checkin_param(in.effect_ref, &record);
      benchmark::DoNotOptimize(record.u.fd.value);
    }
  }
}

BENCHMARK(BM_HostCallbacks)->ArgName("recording")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
