// The host's counted fault points: a test can make the k-th host call of one
// command fail in any way the interface lets that call fail. Host calls
// (every callback and suite function that can return an error, composition
// suites included) share one count; sampling calls, made per pixel, count on
// their own so that a sweep over host calls stays short.
//
// Counting costs one branch per call unless a fault is planned or the call
// is being traced.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "sdk/effect_api.h"

namespace host {

// The ways a call can fail, as bits of FaultWays.
enum class FaultKind : std::uint8_t {
  kError = 1,           // returns the code without doing the work
  kErrorAfterWork = 2,  // does the work, then returns the code
  kNullResult = 4,      // succeeds but hands out a null world or handle
  kWithoutPixels = 8,   // succeeds with a world whose pixels are null
};

using FaultWays = std::uint8_t;

constexpr FaultWays WaysOf(FaultKind kind) { return static_cast<FaultWays>(kind); }
constexpr FaultWays operator|(FaultKind a, FaultKind b) { return WaysOf(a) | WaysOf(b); }
constexpr FaultWays operator|(FaultWays a, FaultKind b) { return a | WaysOf(b); }

// What every call returning an error offers; a call that hands out a world
// or handle offers more.
inline constexpr FaultWays kErrorWays = FaultKind::kError | FaultKind::kErrorAfterWork;

const char* NameOf(FaultKind kind);

// Fails the `call_number`-th counted call (from 1; 0 never) by `kind`, if
// that call can fail that way; error kinds return `code`.
struct CallFault {
  int call_number = 0;
  FaultKind kind = FaultKind::kError;
  PF_Err code = PF_Err_INTERNAL_STRUCT_DAMAGED;
};

// The answer of a fault point to one call.
struct Injection {
  FaultWays kind = 0;  // 0: no fault
  PF_Err code = PF_Err_NONE;

  bool error_now() const { return kind == WaysOf(FaultKind::kError); }
  bool error_after_work() const { return kind == WaysOf(FaultKind::kErrorAfterWork); }
  bool null_result() const { return kind == WaysOf(FaultKind::kNullResult); }
  bool without_pixels() const { return kind == WaysOf(FaultKind::kWithoutPixels); }
  // The call's result after its work: the injected code or `result`.
  PF_Err After(PF_Err result) const { return error_after_work() ? code : result; }
};

// One counted call as a traced run saw it.
struct CountedCall {
  const char* name;     // the callback or suite function
  FaultWays ways;       // how it could have been made to fail
  std::string subject;  // what it was asked for (a suite's name), or empty
  A_long version = 0;   // and its version
};

class FaultPoints {
 public:
  FaultPoints(const CallFault& host_call, const CallFault& sampling_call, bool trace);

  // Counts one call that can fail in `ways`; `subject` and `version` (a
  // suite's) are copied into the trace only.
  Injection HostCall(const char* name, FaultWays ways, const char* subject = nullptr,
                     A_long version = 0) {
    return armed_ ? Count(host_, name, ways, subject, version) : Injection{};
  }
  // Sampling calls, made per pixel and from every iteration thread, are
  // only counted, not traced one by one; each can fail by kErrorWays.
  Injection SamplingCall() {
    return armed_ ? Count(sampling_, "sample", kErrorWays, nullptr, 0) : Injection{};
  }

  // Whether calls are counted at all: a fault is planned or calls are traced.
  bool armed() const { return armed_; }

  // The host calls counted so far, in order (traced runs only), and the
  // number of sampling calls.
  std::vector<CountedCall> host_calls() const;
  int sampling_calls() const { return sampling_.calls.load(); }

 private:
  struct Counter {
    CallFault fault;
    std::atomic<int> calls{0};
    std::vector<CountedCall> trace;
  };
  Injection Count(Counter& counter, const char* name, FaultWays ways, const char* subject,
                  A_long version);

  bool armed_ = false;
  bool trace_ = false;
  mutable std::mutex trace_mutex_;
  Counter host_;
  Counter sampling_;
};

// The fault points of the call running on this thread, null outside calls:
// for composition functions, which carry only layer and composition handles.
FaultPoints* FaultPointsOnThread();

}  // namespace host
