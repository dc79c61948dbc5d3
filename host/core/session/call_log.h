// What the module asked of the host during one call, in order. Appending is
// thread-safe, so callbacks made from iteration threads are recorded too.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "sdk/effect_api.h"

namespace host {

enum class CallKind {
  kCheckoutParam,   // index, time, time_step, time_scale
  kCheckinParam,    // index (of the checkout the record came from; -1 unknown)
  kAddParam,        // index (the index it received), param_type
  kProgress,        // current, total
  kFill,            // rect (whole world when !has_rect), color, format, width, height
  kNewWorld,        // version (1 or 2), width, height, flags, format
  kDisposeWorld,    // version, width, height, format
  kGetPixelFormat,  // format
  kAcquireSuite,    // suite, version
  kReleaseSuite,    // suite, version
  kUpdateParamUI,   // index, ui_flags, flags
  kFloatColor,      // index: PF_GetFloatingPointColorFromColorDef
  kIterate8,        // current = progress base, total = progress final, rect, width, height (logged as it starts)
  kIterate16,
  kIterateFloat,
  kCheckoutLayer,   // index, checkout_id, rect (the request), time, time_step, time_scale
  kCheckoutLayerPixels,  // checkout_id
  kCheckinLayerPixels,   // checkout_id
  kCheckoutOutput,       // rect (the output's extent in layer coordinates)
};

const char* NameOf(CallKind kind);

struct CallRecord {
  CallKind kind{};
  PF_Err result = PF_Err_NONE;  // what the host returned
  PF_ParamIndex index = 0;
  A_long time = 0;
  A_long time_step = 0;
  A_u_long time_scale = 0;
  A_long current = 0;
  A_long total = 0;
  std::string suite;
  A_long version = 0;
  A_long width = 0;
  A_long height = 0;
  A_long flags = 0;
  A_long ui_flags = 0;
  PF_ParamType param_type = 0;
  PF_PixelFormat format = 0;
  A_long checkout_id = 0;
  bool has_rect = false;
  PF_LRect rect{};
  bool has_color = false;
  PF_Pixel color{};
};

using CallRecords = std::vector<CallRecord>;

// Off, it keeps nothing: Add only hands the result back, and callbacks
// build no text for it (check on() first).
class CallLog {
 public:
  explicit CallLog(bool on) : on_(on) {}
  bool on() const { return on_; }
  // Returns the record's result, so that a callback can log its call and
  // answer with the same value in one step.
  PF_Err Add(CallRecord record);
  CallRecords Snapshot() const;

 private:
  const bool on_;
  mutable std::mutex mutex_;
  CallRecords records_;
};

// The records of one kind, in order.
CallRecords Filter(const CallRecords& records, CallKind kind);
std::size_t CountOf(const CallRecords& records, CallKind kind);

}  // namespace host
