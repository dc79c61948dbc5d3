// The basic suite: every suite of the interface by name and version, with
// acquisitions and releases counted per call.
#include <cstring>
#include <string>

#include "host/core/session/internal/call_state.h"
#include "host/core/session/internal/guarded_callback.h"
#include "host/core/session/internal/host_tables.h"
#include "host/core/composition/composition_suites.h"
#include "host/core/pixels/sampling_suites.h"

namespace host {
namespace {

// AcquireSuite and ReleaseSuite carry no reference to the call, so each
// thread that runs a call records which one it is running.
thread_local CallState* call_on_thread = nullptr;

// Sampling calls are counted only where the call's fault points are armed.
const void* SuiteTable(const char* name, A_long version, SamplingCount sampling) {
  struct Entry {
    const char* name;
    A_long version;
    const void* (*table)(SamplingCount);
  };
  static const Entry kSuites[] = {
      {kPFParamUtilsSuite, kPFParamUtilsSuiteVersion2, [](SamplingCount) { return static_cast<const void*>(&ParamUtilsSuiteTable()); }},
      {kPFColorParamSuite, kPFColorParamSuiteVersion1, [](SamplingCount) { return static_cast<const void*>(&ColorParamSuiteTable()); }},
      {kPFWorldSuite, kPFWorldSuiteVersion1, [](SamplingCount) { return static_cast<const void*>(&WorldSuite1Table()); }},
      {kPFWorldSuite, kPFWorldSuiteVersion2, [](SamplingCount) { return static_cast<const void*>(&WorldSuite2Table()); }},
      {kPFIterateFloatSuite, kPFIterateFloatSuiteVersion1, [](SamplingCount) { return static_cast<const void*>(&LoggedIterateFloatSuiteTable()); }},
      {kPFSampling8Suite, kPFSamplingSuiteVersion1, [](SamplingCount c) { return static_cast<const void*>(&Sampling8SuiteTable(c)); }},
      {kPFSampling16Suite, kPFSamplingSuiteVersion1, [](SamplingCount c) { return static_cast<const void*>(&Sampling16SuiteTable(c)); }},
      {kPFSamplingFloatSuite, kPFSamplingSuiteVersion1, [](SamplingCount c) { return static_cast<const void*>(&SamplingFloatSuiteTable(c)); }},
      {kAEGPPFInterfaceSuite, kAEGPPFInterfaceSuiteVersion1, [](SamplingCount) { return static_cast<const void*>(&PFInterfaceSuiteTable()); }},
      {kAEGPLayerSuite, kAEGPLayerSuiteVersion5, [](SamplingCount) { return static_cast<const void*>(&LayerSuiteTable()); }},
      {kAEGPLightSuite, kAEGPLightSuiteVersion1, [](SamplingCount) { return static_cast<const void*>(&LightSuiteTable()); }},
      {kAEGPStreamSuite, kAEGPStreamSuiteVersion4, [](SamplingCount) { return static_cast<const void*>(&StreamSuiteTable()); }},
  };
  for (const Entry& entry : kSuites) {
    if (version == entry.version && std::strcmp(name, entry.name) == 0) {
      return entry.table(sampling);
    }
  }
  return nullptr;
}

// The log and the counts need the name as text: built only while recording.
void LogSuiteCall(CallState& state, CallKind kind, const char* name, A_long version,
                  A_Err result) {
  if (!state.log.on()) return;
  CallRecord record;
  record.kind = kind;
  record.suite = name;
  record.version = version;
  record.result = result;
  state.log.Add(std::move(record));
}

bool Unavailable(const CallState& state, const char* name, A_long version) {
  return !state.faults.unavailable_suites.empty() &&
         state.faults.unavailable_suites.count({name, version}) != 0;
}

// A suite handed out as a null table, or with an error, was not acquired: the
// module owes no release for it.
A_Err AcquireSuite(const char* name, A_long version, const void** suite) {
  CallState* state = call_on_thread;
  if (suite != nullptr) *suite = nullptr;
  if (state == nullptr || name == nullptr || suite == nullptr) {
    return PF_Err_BAD_CALLBACK_PARAM;
  }
  const Injection fault = state->fault_points.HostCall(
      "AcquireSuite", kErrorWays | FaultKind::kNullResult, name, version);
  const void* table = Unavailable(*state, name, version) || fault.error_now()
                          ? nullptr
                          : SuiteTable(name, version,
                                       state->fault_points.armed() ? SamplingCount::kCounted
                                                                   : SamplingCount::kUncounted);
  A_Err result = table == nullptr ? PF_Err_BAD_CALLBACK_PARAM : fault.After(PF_Err_NONE);
  if (fault.error_now()) result = fault.code;
  if (!fault.null_result()) *suite = table;
  if (result == PF_Err_NONE && table != nullptr && !fault.null_result()) {
    if (state->suites.on()) state->suites.Acquired({name, version});
  } else if (state->suites.on()) {
    state->suites.Refused({name, version});
  }
  LogSuiteCall(*state, CallKind::kAcquireSuite, name, version, result);
  return result;
}

A_Err ReleaseSuite(const char* name, A_long version) {
  CallState* state = call_on_thread;
  if (state == nullptr || name == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
  // A release of a suite that was never handed out is counted all the same,
  // so that the imbalance shows; so is one the host answers with an error.
  if (state->suites.on()) state->suites.Released({name, version});
  const Injection fault =
      state->fault_points.HostCall("ReleaseSuite", WaysOf(FaultKind::kError));
  A_Err result = SuiteTable(name, version, SamplingCount::kCounted) != nullptr
                     ? PF_Err_NONE
                     : PF_Err_BAD_CALLBACK_PARAM;
  if (fault.error_now()) result = fault.code;
  LogSuiteCall(*state, CallKind::kReleaseSuite, name, version, result);
  return result;
}

constexpr SPBasicSuite kBasicSuite = {Guarded<AcquireSuite>, Guarded<ReleaseSuite>};

}  // namespace

CallState* BindCallToThread(CallState* state) {
  CallState* previous = call_on_thread;
  call_on_thread = state;
  return previous;
}

CallState* CallOnThread() { return call_on_thread; }

FaultPoints* FaultPointsOnThread() {
  return call_on_thread != nullptr ? &call_on_thread->fault_points : nullptr;
}

const SPBasicSuite& BasicSuiteTable() { return kBasicSuite; }

}  // namespace host
