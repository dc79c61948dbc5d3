/*
 * Begin compares each call with the one before it and counts it as running until the returned
 * Update is destroyed, so a caller must hold that object until its output is written. One mutex
 * guards the count, the last call and the mark.
 */
#include "programs/frei0r/slice_watch.h"

namespace orbulet_frei0r {

SliceWatch::Update::~Update() {
  std::lock_guard<std::mutex> lock(watch_.mutex_);
  --watch_.running_;
}

bool SliceWatch::Update::Sliced() const { return watch_.Sliced(); }

SliceWatch::Update SliceWatch::Begin(double time, const void* input, const void* output) {
  const Call call{time, reinterpret_cast<std::uintptr_t>(input),
                  reinterpret_cast<std::uintptr_t>(output)};
  std::lock_guard<std::mutex> lock(mutex_);
  if (running_ > 0 || (last_ && Adjacent(*last_, call))) {
    sliced_ = true;
  }
  ++running_;
  last_ = call;
  return Update(*this);
}

bool SliceWatch::Sliced() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return sliced_;
}

bool SliceWatch::Adjacent(const Call& a, const Call& b) const {
  // The same input again is a repeated frame; a zero size would divide by zero below.
  if (a.time != b.time || a.input == b.input || frame_bytes_ == 0) {
    return false;
  }
  // Unsigned differences wrap alike, so equal offsets compare equal in
  // either direction.
  if (b.input - a.input != b.output - a.output) {
    return false;
  }
  const std::uintptr_t distance = b.input > a.input ? b.input - a.input : a.input - b.input;
  return distance % frame_bytes_ == 0;
}

}  // namespace orbulet_frei0r
