#include "host/core/pixels/sampling_suites.h"

#include <new>

#include "host/core/session/call_context.h"
#include "host/core/session/call_faults.h"
#include "host/core/session/internal/guarded_callback.h"
#include "host/core/pixels/area_sampling.h"
#include "host/core/pixels/point_sampling.h"
#include "host/core/pixels/sampling_cache.h"

namespace host {
namespace {

bool Usable(const PF_SampPB* params, const void* dst) {
  return params != nullptr && dst != nullptr && params->src != nullptr &&
         params->src->data != nullptr && params->src->width > 0 &&
         params->src->height > 0;
}

// Sampling calls count on their own (call_faults.h): error without the work,
// or the sample written and then an error.
template <auto Work>
struct Counted;

template <typename Pixel, PF_Err (*Work)(PF_ProgPtr, PF_Fixed, PF_Fixed, const PF_SampPB*, Pixel*)>
struct Counted<Work> {
  static PF_Err Call(PF_ProgPtr effect_ref, PF_Fixed x, PF_Fixed y, const PF_SampPB* params,
                     Pixel* dst) {
    FaultPoints* points = effect_ref != nullptr ? ContextOf(effect_ref).faults : nullptr;
    const Injection fault =
        points != nullptr ? points->SamplingCall() : Injection{};
    if (fault.error_now()) return fault.code;
    const PF_Err err = Work(effect_ref, x, y, params, dst);
    return err == PF_Err_NONE ? fault.After(err) : err;
  }
};

template <typename Pixel>
PF_Err Nearest(PF_ProgPtr, PF_Fixed x, PF_Fixed y, const PF_SampPB* params,
               Pixel* dst) {
  if (!Usable(params, dst)) return PF_Err_BAD_CALLBACK_PARAM;
  *dst = NearestSample<Pixel>(*params->src, x, y);
  return PF_Err_NONE;
}

template <typename Pixel>
PF_Err Bilinear(PF_ProgPtr, PF_Fixed x, PF_Fixed y, const PF_SampPB* params,
                Pixel* dst) {
  if (!Usable(params, dst)) return PF_Err_BAD_CALLBACK_PARAM;
  *dst = BilinearSample<Pixel>(*params->src, x, y);
  return PF_Err_NONE;
}

template <typename Pixel>
[[gnu::always_inline]] inline PF_Err Area(PF_ProgPtr effect_ref, PF_Fixed x, PF_Fixed y,
                                          const PF_SampPB* params, Pixel* dst) {
  if (!Usable(params, dst)) return PF_Err_BAD_CALLBACK_PARAM;
  if (params->x_radius <= 0 && params->y_radius <= 0) {
    *dst = BilinearSample<Pixel>(*params->src, x, y);
    return PF_Err_NONE;
  }
  SamplingCache* cache = effect_ref ? ContextOf(effect_ref).sampling : nullptr;
  if (cache == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
  try {
    *dst = AreaSample<Pixel>(cache->TableFor<Pixel>(*params->src), x, y,
                             params->x_radius, params->y_radius);
  } catch (const std::bad_alloc&) {
    return PF_Err_OUT_OF_MEMORY;
  }
  return PF_Err_NONE;
}

// The area sampler compiled for the baseline instruction set and, on
// x86-64, for AVX2 as well, which holds the exact form's four doubles in
// one register (exact_area_sample.h): the same operations, so the same
// bits; the processor picks once (UseAvx2).
template <typename Pixel>
PF_Err AreaBaseline(PF_ProgPtr effect_ref, PF_Fixed x, PF_Fixed y, const PF_SampPB* params,
                    Pixel* dst) {
  return Area(effect_ref, x, y, params, dst);
}

#if defined(__x86_64__) && !defined(__clang__)
#define ORBULET_AREA_AVX2 1
template <typename Pixel>
[[gnu::target("avx2")]] PF_Err AreaAvx2(PF_ProgPtr effect_ref, PF_Fixed x, PF_Fixed y,
                                        const PF_SampPB* params, Pixel* dst) {
  return Area(effect_ref, x, y, params, dst);
}

bool UseAvx2() {
  static const bool use = __builtin_cpu_supports("avx2");
  return use;
}
#endif

// The tables of a depth: counted or not, with the area sampler the
// processor takes.
template <typename Suite, typename Pixel>
const Suite& TableOf(SamplingCount count) {
  static constexpr Suite kCounted{Guarded<&Counted<&Nearest<Pixel>>::Call>,
                                  Guarded<&Counted<&Bilinear<Pixel>>::Call>,
                                  Guarded<&Counted<&AreaBaseline<Pixel>>::Call>};
  static constexpr Suite kUncounted{&Nearest<Pixel>, &Bilinear<Pixel>,
                                    Guarded<&AreaBaseline<Pixel>>};
#if defined(ORBULET_AREA_AVX2)
  static constexpr Suite kCountedAvx2{Guarded<&Counted<&Nearest<Pixel>>::Call>,
                                      Guarded<&Counted<&Bilinear<Pixel>>::Call>,
                                      Guarded<&Counted<&AreaAvx2<Pixel>>::Call>};
  static constexpr Suite kUncountedAvx2{&Nearest<Pixel>, &Bilinear<Pixel>,
                                        Guarded<&AreaAvx2<Pixel>>};
  if (UseAvx2()) return count == SamplingCount::kCounted ? kCountedAvx2 : kUncountedAvx2;
#endif
  return count == SamplingCount::kCounted ? kCounted : kUncounted;
}

}  // namespace

// Nearest and bilinear samples only read pixels: nothing there throws. The
// rest is guarded, as every host callback is.
const PF_Sampling8Suite1& Sampling8SuiteTable(SamplingCount count) {
  return TableOf<PF_Sampling8Suite1, PF_Pixel8>(count);
}

const PF_Sampling16Suite1& Sampling16SuiteTable(SamplingCount count) {
  return TableOf<PF_Sampling16Suite1, PF_Pixel16>(count);
}

const PF_SamplingFloatSuite1& SamplingFloatSuiteTable(SamplingCount count) {
  return TableOf<PF_SamplingFloatSuite1, PF_PixelFloat>(count);
}

}  // namespace host
