// Host-internal: a session's input layer and the forms its renders take of
// it (downsampled, then converted to the call's depth). Every call used to
// make its form afresh; here each form is made once, on first use, and
// kept with the summed-area tables of its pixels, so frames after the first
// neither convert the layer again nor rebuild the tables their area samples
// read. A call still gets its own world of the form (the module may write
// into the world it is handed), which borrows the shared tables for as long
// as it holds the same pixels. The forms are copy-on-write worlds
// (OwnedWorld::CopyOnWrite): a call's world is a view of the form's pages,
// not a copy, and which of them the call wrote tells whether it still
// holds the same pixels.
//
// The forms are never handed out for writing; they live as long as this
// object, which a session replaces when its input layer changes.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include "sdk/effect_api.h"
#include "host/core/session/owned_world.h"
#include "host/core/pixels/sampling_cache.h"

namespace host {

class PreparedInputs {
 public:
  struct Form {
    // Downsampled, at the form's depth, origin 0, 0: the layer itself when
    // it already is that, else `converted`.
    const OwnedWorld* pixels = nullptr;
    OwnedWorld converted;
    std::unique_ptr<SharedSamplingTables> tables;  // of *pixels
  };

  explicit PreparedInputs(OwnedWorld layer);
  PreparedInputs(const PreparedInputs&) = delete;
  PreparedInputs& operator=(const PreparedInputs&) = delete;

  const OwnedWorld& layer() const { return layer_; }

  // The layer as a call at `depth` with these downsample factors sees it,
  // made on first use. Thread-safe; throws as Downsample does for factors
  // that are not positive.
  Form& FormFor(Depth depth, PF_RationalScale x, PF_RationalScale y);

 private:
  using Key = std::tuple<Depth, A_long, A_u_long, A_long, A_u_long>;
  struct Slot {
    std::once_flag made;
    Form form;
  };

  const OwnedWorld layer_;
  std::mutex mutex_;  // guards slots_ (not the slots' contents)
  std::map<Key, std::unique_ptr<Slot>> slots_;
};

}  // namespace host
