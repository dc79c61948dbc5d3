// Tells a whole-frame instance from one a host feeds with slices.
//
// MLT, given a `threads` property on a frei0r filter, cuts each frame into
// horizontal slices, constructs the instance with a slice's height and
// updates that one instance once per slice, on several threads at once,
// with pointers into the same frame. A particle effect drawn per slice
// would put whole-frame blobs into each strip, so such an instance must be
// recognised. Two signs give it away, and no whole-frame host shows either:
// an update that starts while another is still running, and two updates
// for the same time whose input and output both lie a whole number of
// instance frames apart. Once seen, the instance stays marked.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>

namespace orbulet_frei0r {

class SliceWatch {
 public:
  // `frame_bytes`: the size of one frame of the instance.
  explicit SliceWatch(std::uintptr_t frame_bytes) : frame_bytes_(frame_bytes) {}

  // One update, from its start to its end.
  class Update {
   public:
    ~Update();
    Update(const Update&) = delete;
    Update& operator=(const Update&) = delete;
    // Whether the instance is known to be sliced by now: asked at the start
    // and again before writing the output, since a sibling slice may have
    // started meanwhile.
    bool Sliced() const;

   private:
    friend class SliceWatch;
    explicit Update(SliceWatch& watch) : watch_(watch) {}
    SliceWatch& watch_;
  };

  Update Begin(double time, const void* input, const void* output);
  bool Sliced() const;

 private:
  struct Call {
    double time;
    std::uintptr_t input;
    std::uintptr_t output;
  };
  bool Adjacent(const Call& a, const Call& b) const;

  const std::uintptr_t frame_bytes_;
  mutable std::mutex mutex_;
  int running_ = 0;
  bool sliced_ = false;
  std::optional<Call> last_;
};

}  // namespace orbulet_frei0r
