// The basic suite: every suite of the interface by name and version, with
// acquisitions and releases counted per call.
#include <string>

#include "standalone/core/host/call_state.h"
#include "standalone/core/host/host_tables.h"
#include "standalone/core/composition/composition_suites.h"
#include "standalone/core/pixels/sampling_suites.h"

namespace standalone {
namespace {

// AcquireSuite and ReleaseSuite carry no reference to the call, so each
// thread that runs a call records which one it is running.
thread_local CallState* call_on_thread = nullptr;

// Matches name and version together, both exactly. The world suite is listed under versions 1 and
// 2 with different tables, so asking for it as version 3 finds nothing instead of falling back to
// 2.
const void* SuiteTable(const std::string& name, A_long version) {
  struct Entry {
    const char* name;
    A_long version;
    // A function rather than a pointer, so a table's accessor runs only once its entry has
    // matched.
    const void* (*table)();
  };
  static const Entry kSuites[] = {
      {kPFParamUtilsSuite, kPFParamUtilsSuiteVersion2, [] { return static_cast<const void*>(&ParamUtilsSuiteTable()); }},
      {kPFColorParamSuite, kPFColorParamSuiteVersion1, [] { return static_cast<const void*>(&ColorParamSuiteTable()); }},
      {kPFWorldSuite, kPFWorldSuiteVersion1, [] { return static_cast<const void*>(&WorldSuite1Table()); }},
      {kPFWorldSuite, kPFWorldSuiteVersion2, [] { return static_cast<const void*>(&WorldSuite2Table()); }},
      {kPFIterateFloatSuite, kPFIterateFloatSuiteVersion1, [] { return static_cast<const void*>(&LoggedIterateFloatSuiteTable()); }},
      {kPFSampling8Suite, kPFSamplingSuiteVersion1, [] { return static_cast<const void*>(&Sampling8SuiteTable()); }},
      {kPFSampling16Suite, kPFSamplingSuiteVersion1, [] { return static_cast<const void*>(&Sampling16SuiteTable()); }},
      {kPFSamplingFloatSuite, kPFSamplingSuiteVersion1, [] { return static_cast<const void*>(&SamplingFloatSuiteTable()); }},
      {kAEGPPFInterfaceSuite, kAEGPPFInterfaceSuiteVersion1, [] { return static_cast<const void*>(&PFInterfaceSuiteTable()); }},
      {kAEGPLayerSuite, kAEGPLayerSuiteVersion5, [] { return static_cast<const void*>(&LayerSuiteTable()); }},
      {kAEGPLightSuite, kAEGPLightSuiteVersion1, [] { return static_cast<const void*>(&LightSuiteTable()); }},
      {kAEGPStreamSuite, kAEGPStreamSuiteVersion4, [] { return static_cast<const void*>(&StreamSuiteTable()); }},
  };
  for (const Entry& entry : kSuites) {
    if (name == entry.name && version == entry.version) return entry.table();
  }
  return nullptr;
}

// What the log's Add returns is dropped here; both callers return their own result, whatever the
// log makes of the record.
void LogSuiteCall(CallState& state, CallKind kind, const std::string& name,
                  A_long version, A_Err result) {
  CallRecord record;
  record.kind = kind;
  record.suite = name;
  record.version = version;
  record.result = result;
  state.log.Add(std::move(record));
}

// Works on the call bound to this thread by BindCallToThread. With no call bound there is no log
// or ledger to write to, so that case fails without a trace, as does a null argument.
A_Err AcquireSuite(const char* name, A_long version, const void** suite) {
  CallState* state = call_on_thread;
  // Cleared before the checks, so each failing path with a usable pointer leaves null there and
  // not a stale table.
  if (suite != nullptr) *suite = nullptr;
  if (state == nullptr || name == nullptr || suite == nullptr) {
    return PF_Err_BAD_CALLBACK_PARAM;
  }
  const std::string key_name = name;
  const SuiteKey key{key_name, version};
  // A suite listed in the call's faults is refused although its table exists; from here on it
  // looks the same to the effect as an unknown name or version.
  const void* table = state->faults.unavailable_suites.count(key) != 0
                          ? nullptr
                          : SuiteTable(key_name, version);
  if (table == nullptr) {
    state->suites.Refused(key);
    LogSuiteCall(*state, CallKind::kAcquireSuite, key_name, version,
                 PF_Err_BAD_CALLBACK_PARAM);
    return PF_Err_BAD_CALLBACK_PARAM;
  }
  *suite = table;
  state->suites.Acquired(key);
  LogSuiteCall(*state, CallKind::kAcquireSuite, key_name, version, PF_Err_NONE);
  return PF_Err_NONE;
}

// The result says only whether such a suite exists. Neither the number of acquisitions nor the
// unavailable suites of the faults are consulted, so an unmatched release of a known suite still
// returns PF_Err_NONE.
A_Err ReleaseSuite(const char* name, A_long version) {
  CallState* state = call_on_thread;
  if (state == nullptr || name == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
  const std::string key_name = name;
  // A release of a suite that was never handed out is counted all the same,
  // so that the imbalance shows.
  state->suites.Released({key_name, version});
  const A_Err result = SuiteTable(key_name, version) != nullptr ? PF_Err_NONE
                                                                : PF_Err_BAD_CALLBACK_PARAM;
  LogSuiteCall(*state, CallKind::kReleaseSuite, key_name, version, result);
  return result;
}

constexpr SPBasicSuite kBasicSuite = {AcquireSuite, ReleaseSuite};

}  // namespace

// Returns the call bound before, so that a caller can put it back when its own ends; this lets
// calls nest on one thread. Passing null unbinds. The pointer is not owned, so the state must
// outlive its binding. The binding does not reach other threads: a suite acquired from a thread
// without its own is refused.
CallState* BindCallToThread(CallState* state) {
  CallState* previous = call_on_thread;
  call_on_thread = state;
  return previous;
}

CallState* CallOnThread() { return call_on_thread; }

const SPBasicSuite& BasicSuiteTable() { return kBasicSuite; }

}  // namespace standalone
