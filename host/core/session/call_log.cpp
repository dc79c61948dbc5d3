/*
 * Keeps the records of one call's requests and searches lists of them. Callbacks hand a record to
 * Add, which stores it under the mutex and passes its result back; Snapshot copies the list under
 * the same mutex, and Filter and CountOf can then work on that copy without locking.
 */
#include "host/core/session/call_log.h"

#include <algorithm>

namespace host {

const char* NameOf(CallKind kind) {
  switch (kind) {
    case CallKind::kCheckoutParam: return "checkout_param";
    case CallKind::kCheckinParam: return "checkin_param";
    case CallKind::kAddParam: return "add_param";
    case CallKind::kProgress: return "progress";
    case CallKind::kFill: return "fill";
    case CallKind::kNewWorld: return "new_world";
    case CallKind::kDisposeWorld: return "dispose_world";
    case CallKind::kGetPixelFormat: return "PF_GetPixelFormat";
    case CallKind::kAcquireSuite: return "AcquireSuite";
    case CallKind::kReleaseSuite: return "ReleaseSuite";
    case CallKind::kUpdateParamUI: return "PF_UpdateParamUI";
    case CallKind::kFloatColor: return "PF_GetFloatingPointColorFromColorDef";
    case CallKind::kIterate8: return "iterate";
    case CallKind::kIterate16: return "iterate16";
    case CallKind::kIterateFloat: return "iterateFloat";
    case CallKind::kCheckoutLayer: return "checkout_layer";
    case CallKind::kCheckoutLayerPixels: return "checkout_layer_pixels";
    case CallKind::kCheckinLayerPixels: return "checkin_layer_pixels";
    case CallKind::kCheckoutOutput: return "checkout_output";
  }
  return "unknown";
}

PF_Err CallLog::Add(CallRecord record) {
  // Read before the move below, so that the answer does not depend on a moved-from record.
  const PF_Err result = record.result;
  // on_ is const, so it is read without the lock; a log that is off still answers with the
  // record's result.
  if (!on_) return result;
  std::lock_guard lock(mutex_);
  records_.push_back(std::move(record));
  return result;
}

CallRecords CallLog::Snapshot() const {
  std::lock_guard lock(mutex_);
  // The copy is made before the guard unlocks, so a concurrent Add cannot disturb it.
  return records_;
}

CallRecords Filter(const CallRecords& records, CallKind kind) {
  CallRecords result;
  std::copy_if(records.begin(), records.end(), std::back_inserter(result),
               [kind](const CallRecord& r) { return r.kind == kind; });
  return result;
}

std::size_t CountOf(const CallRecords& records, CallKind kind) {
  return static_cast<std::size_t>(std::count_if(
      records.begin(), records.end(), [kind](const CallRecord& r) { return r.kind == kind; }));
}

}  // namespace host
