// Acquisitions and releases of suites per (name, version), so tests can
// assert that every suite the module took was given back exactly once.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "sdk/effect_api.h"

namespace host {

using SuiteKey = std::pair<std::string, A_long>;  // name, version

struct SuiteBalance {
  int acquired = 0;  // successful acquisitions
  int released = 0;
  int refused = 0;   // acquisitions that failed (unknown or unavailable)
};

using SuiteCounts = std::map<SuiteKey, SuiteBalance>;

// Off, it counts nothing (and callers build no keys for it: check on()).
class SuiteLedger {
 public:
  explicit SuiteLedger(bool on) : on_(on) {}
  bool on() const { return on_; }
  void Acquired(const SuiteKey& key);
  void Refused(const SuiteKey& key);
  void Released(const SuiteKey& key);
  SuiteCounts Snapshot() const;

 private:
  const bool on_;
  mutable std::mutex mutex_;
  SuiteCounts counts_;
};

// True when every suite was released as often as it was acquired.
bool Balanced(const SuiteCounts& counts);
// Count of (name, version), zero when never seen.
SuiteBalance BalanceOf(const SuiteCounts& counts, const std::string& name,
                       A_long version);

}  // namespace host
