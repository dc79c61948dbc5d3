/*
 * Counts suite acquisitions, refusals and releases per key under one mutex, and hands out a copy
 * of the counts that the free functions can examine without a lock.
 */
#include "host/core/session/suite_ledger.h"

#include <algorithm>

namespace host {

void SuiteLedger::Acquired(const SuiteKey& key) {
  if (!on_) return;
  std::lock_guard lock(mutex_);
  ++counts_[key].acquired;
}

void SuiteLedger::Refused(const SuiteKey& key) {
  if (!on_) return;
  std::lock_guard lock(mutex_);
  ++counts_[key].refused;
}

void SuiteLedger::Released(const SuiteKey& key) {
  if (!on_) return;
  std::lock_guard lock(mutex_);
  ++counts_[key].released;
}

SuiteCounts SuiteLedger::Snapshot() const {
  std::lock_guard lock(mutex_);
  return counts_;
}

// Refusals play no part: 2 acquired, 2 released and 1 refused is balanced. So is an empty map.
bool Balanced(const SuiteCounts& counts) {
  return std::all_of(counts.begin(), counts.end(), [](const auto& entry) {
    return entry.second.acquired == entry.second.released;
  });
}

SuiteBalance BalanceOf(const SuiteCounts& counts, const std::string& name,
                       A_long version) {
  const auto found = counts.find({name, version});
  return found == counts.end() ? SuiteBalance{} : found->second;
}

}  // namespace host
