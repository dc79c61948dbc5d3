#include "standalone/core/host/prepared_inputs.h"

#include <utility>

#include "standalone/core/host/pixel_convert.h"

namespace standalone {

PreparedInputs::PreparedInputs(OwnedWorld layer) : layer_(std::move(layer)) {}

PreparedInputs::Form& PreparedInputs::FormFor(Depth depth, PF_RationalScale x,
                                              PF_RationalScale y) {
  Slot* slot = nullptr;
  {
    std::lock_guard lock(mutex_);
    std::unique_ptr<Slot>& found = slots_[Key{depth, x.num, x.den, y.num, y.den}];
    if (!found) found = std::make_unique<Slot>();
    slot = found.get();
  }
  // Other calls wanting the same form wait here while it is made; a failure
  // leaves the slot to be tried again.
  std::call_once(slot->made, [&] {
    slot->form.world = ConvertDepth(Downsample(layer_, x, y), depth);
    slot->form.tables = std::make_unique<SharedSamplingTables>(
        std::as_const(slot->form.world).world(), static_cast<std::size_t>(BytesPerPixel(depth)));
  });
  return slot->form;
}

}  // namespace standalone
