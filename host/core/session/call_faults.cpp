/*
 * Numbers the calls of one command and picks the one a planned fault strikes. An armed object
 * sends host and sampling calls through Count, each kind with its own counter, so neither shifts
 * the other's numbers; the caller acts on the returned Injection.
 */
#include "host/core/session/call_faults.h"

namespace host {

const char* NameOf(FaultKind kind) {
  switch (kind) {
    case FaultKind::kError: return "error";
    case FaultKind::kErrorAfterWork: return "error after the work";
    case FaultKind::kNullResult: return "null result";
    case FaultKind::kWithoutPixels: return "world without pixels";
  }
  return "unknown";
}

FaultPoints::FaultPoints(const CallFault& host_call, const CallFault& sampling_call,
                         bool trace)
    : armed_(trace || host_call.call_number > 0 || sampling_call.call_number > 0),
      trace_(trace) {
  host_.fault = host_call;
  sampling_.fault = sampling_call;
}

Injection FaultPoints::Count(Counter& counter, const char* name, FaultWays ways,
                             const char* subject, A_long version) {
  const int call_number = ++counter.calls;
  if (trace_ && &counter == &host_) {
    std::lock_guard lock(trace_mutex_);
    counter.trace.push_back({name, ways, subject != nullptr ? subject : "", version});
  }
  const CallFault& fault = counter.fault;
  // Numbers start at 1, so a plan for call 0 strikes nothing. A call that cannot fail as planned
  // is counted but goes through: kNullResult (4) against kErrorWays (3) gives 0.
  if (fault.call_number != call_number || (ways & WaysOf(fault.kind)) == 0) return {};
  return {WaysOf(fault.kind), fault.code};
}

std::vector<CountedCall> FaultPoints::host_calls() const {
  std::lock_guard lock(trace_mutex_);
  return host_.trace;
}


}  // namespace host
