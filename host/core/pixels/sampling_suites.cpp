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
PF_Err Area(PF_ProgPtr effect_ref, PF_Fixed x, PF_Fixed y,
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

}  // namespace

// Nearest and bilinear samples only read pixels: nothing there throws. The
// rest is guarded, as every host callback is.
const PF_Sampling8Suite1& Sampling8SuiteTable(SamplingCount count) {
  static constexpr PF_Sampling8Suite1 kCounted{
      Guarded<&Counted<&Nearest<PF_Pixel8>>::Call>, Guarded<&Counted<&Bilinear<PF_Pixel8>>::Call>,
      Guarded<&Counted<&Area<PF_Pixel8>>::Call>};
  static constexpr PF_Sampling8Suite1 kUncounted{&Nearest<PF_Pixel8>, &Bilinear<PF_Pixel8>,
                                                 Guarded<&Area<PF_Pixel8>>};
  return count == SamplingCount::kCounted ? kCounted : kUncounted;
}

const PF_Sampling16Suite1& Sampling16SuiteTable(SamplingCount count) {
  static constexpr PF_Sampling16Suite1 kCounted{
      Guarded<&Counted<&Nearest<PF_Pixel16>>::Call>, Guarded<&Counted<&Bilinear<PF_Pixel16>>::Call>,
      Guarded<&Counted<&Area<PF_Pixel16>>::Call>};
  static constexpr PF_Sampling16Suite1 kUncounted{&Nearest<PF_Pixel16>, &Bilinear<PF_Pixel16>,
                                                  Guarded<&Area<PF_Pixel16>>};
  return count == SamplingCount::kCounted ? kCounted : kUncounted;
}

const PF_SamplingFloatSuite1& SamplingFloatSuiteTable(SamplingCount count) {
  static constexpr PF_SamplingFloatSuite1 kCounted{
      Guarded<&Counted<&Nearest<PF_PixelFloat>>::Call>, Guarded<&Counted<&Bilinear<PF_PixelFloat>>::Call>,
      Guarded<&Counted<&Area<PF_PixelFloat>>::Call>};
  static constexpr PF_SamplingFloatSuite1 kUncounted{
      &Nearest<PF_PixelFloat>, &Bilinear<PF_PixelFloat>, Guarded<&Area<PF_PixelFloat>>};
  return count == SamplingCount::kCounted ? kCounted : kUncounted;
}

}  // namespace host
