// The utility callbacks: fill, the 8- and 16-bit iterations (and the float
// iteration suite) of the pixels library with each call logged, and the C
// library functions.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "host/core/session/internal/call_state.h"
#include "host/core/session/internal/guarded_callback.h"
#include "host/core/session/internal/host_tables.h"
#include "host/core/session/world_fill.h"
#include "host/core/pixels/iterate.h"

namespace host {
namespace {

// The callback carries no buffer size, so writes are bounded by the largest
// text the interface passes through it: a module's About text buffer of
// 1280 bytes (five return messages). Longer output is cut, not overrun.
constexpr std::size_t kSprintfBound = 5 * PF_MAX_RETURN_MSG_LEN;

PF_Err Fill(PF_ProgPtr effect_ref, const PF_Pixel* color, const PF_LRect* rect,
            PF_EffectWorld* world) {
  CallState& state = StateOf(effect_ref);
  const int call_number = ++state.fill_calls;
  CallRecord record;
  record.kind = CallKind::kFill;
  record.has_rect = rect != nullptr;
  if (rect != nullptr) record.rect = *rect;
  record.has_color = color != nullptr;
  if (color != nullptr) record.color = *color;
  if (world != nullptr) {
    record.format = PixelFormatOf(*world);
    record.width = world->width;
    record.height = world->height;
  }
  const Injection fault = state.fault_points.HostCall("fill", kErrorWays);
  if (FailsAt(state.faults.fill, call_number)) {
    record.result = state.faults.fill.code;
  } else if (fault.error_now()) {
    record.result = fault.code;
  } else if (world == nullptr || world->data == nullptr) {
    record.result = PF_Err_BAD_CALLBACK_PARAM;
  } else {
    PF_LRect area{0, 0, world->width, world->height};
    if (rect != nullptr) {
      area.left = std::max(rect->left, A_long{0});
      area.top = std::max(rect->top, A_long{0});
      area.right = std::min(rect->right, world->width);
      area.bottom = std::min(rect->bottom, world->height);
    }
    const PF_Pixel transparent{0, 0, 0, 0};
    FillArea(*world, area, color != nullptr ? *color : transparent);
    record.result = fault.After(PF_Err_NONE);
  }
  return state.log.Add(std::move(record));
}

// Logged as the iteration starts, so that the progress it reports follows it
// in the log; its result is the module's to see. Returns the iteration's
// fault point's answer.
Injection LogIterate(PF_InData* in_data, CallKind kind, A_long base, A_long final_,
                     const PF_LRect* area, const PF_EffectWorld* dst) {
  if (in_data == nullptr || in_data->effect_ref == nullptr) return {};
  CallRecord record;
  record.kind = kind;
  record.current = base;
  record.total = final_;
  record.has_rect = area != nullptr;
  if (area != nullptr) record.rect = *area;
  if (dst != nullptr) {
    record.width = dst->width;
    record.height = dst->height;
    record.format = PixelFormatOf(*dst);
  }
  CallState& state = StateOf(in_data->effect_ref);
  state.log.Add(std::move(record));
  return state.fault_points.HostCall(NameOf(kind), kErrorWays);
}

// Runs an iteration under its fault point.
template <typename Iteration>
PF_Err Faulted(const Injection& fault, Iteration&& iterate) {
  if (fault.error_now()) return fault.code;
  const PF_Err result = iterate();
  return result == PF_Err_NONE ? fault.After(result) : result;
}

PF_Err LoggedIterate8(PF_InData* in_data, A_long base, A_long final_, PF_EffectWorld* src,
                      const PF_LRect* area, void* refcon, PF_IteratePixel8Func pix_fn,
                      PF_EffectWorld* dst) {
  return Faulted(LogIterate(in_data, CallKind::kIterate8, base, final_, area, dst), [&] {
    return Iterate8(in_data, base, final_, src, area, refcon, pix_fn, dst);
  });
}

PF_Err LoggedIterate16(PF_InData* in_data, A_long base, A_long final_, PF_EffectWorld* src,
                       const PF_LRect* area, void* refcon, PF_IteratePixel16Func pix_fn,
                       PF_EffectWorld* dst) {
  return Faulted(LogIterate(in_data, CallKind::kIterate16, base, final_, area, dst), [&] {
    return Iterate16(in_data, base, final_, src, area, refcon, pix_fn, dst);
  });
}

PF_Err LoggedIterateFloat(PF_InData* in_data, A_long base, A_long final_,
                          PF_EffectWorld* src, const PF_LRect* area, void* refcon,
                          PF_IteratePixelFloatFunc pix_fn, PF_EffectWorld* dst) {
  return Faulted(LogIterate(in_data, CallKind::kIterateFloat, base, final_, area, dst), [&] {
    return IterateFloatSuiteTable().iterate(in_data, base, final_, src, area, refcon, pix_fn,
                                            dst);
  });
}

double Sin(double x) { return std::sin(x); }
double Cos(double x) { return std::cos(x); }
double Sqrt(double x) { return std::sqrt(x); }
double Pow(double x, double y) { return std::pow(x, y); }

A_long Sprintf(char* buffer, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  const int wanted = std::vsnprintf(buffer, kSprintfBound, format, args);
  va_end(args);
  if (wanted < 0) return wanted;
  return static_cast<A_long>(std::min<std::size_t>(static_cast<std::size_t>(wanted),
                                                   kSprintfBound - 1));
}

char* Strcpy(char* dest, const char* src) { return std::strcpy(dest, src); }

constexpr PF_UtilCallbacks kUtilCallbacks = {
    Guarded<Fill>, Guarded<LoggedIterate8>, Guarded<LoggedIterate16>,
    {Sin, Cos, Sqrt, Pow, Sprintf, Strcpy}};  // the C library's own: nothing throws

constexpr PF_IterateFloatSuite1 kLoggedIterateFloatSuite = {Guarded<LoggedIterateFloat>};

}  // namespace

const PF_UtilCallbacks& UtilCallbacksTable() { return kUtilCallbacks; }
const PF_IterateFloatSuite1& LoggedIterateFloatSuiteTable() {
  return kLoggedIterateFloatSuite;
}

}  // namespace host
