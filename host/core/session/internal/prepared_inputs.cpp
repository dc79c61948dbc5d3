#include "host/core/session/internal/prepared_inputs.h"

#include <utility>

#include "host/core/session/pixel_convert.h"

namespace host {

PreparedInputs::PreparedInputs(OwnedWorld layer)
    : layer_(OwnedWorld::CopyOnWrite(std::move(layer))) {}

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
    Form& form = slot->form;
    // Factors of one keep every pixel: the layer at its own depth needs no
    // copy (a 4K layer is 33 MB at 8 bits).
    const bool whole = x.num == static_cast<A_long>(x.den) && y.num == static_cast<A_long>(y.den);
    if (whole && depth == layer_.depth()) {
      form.pixels = &layer_;
    } else {
      form.converted = OwnedWorld::CopyOnWrite(ConvertDepth(Downsample(layer_, x, y), depth));
      form.pixels = &form.converted;
      layer_.ForgetReadPages();
    }
    // The calls read their own views of the form's pages; the host's read
    // for the table need not keep them mapped a second time.
    const OwnedWorld* pixels = form.pixels;
    form.tables = std::make_unique<SharedSamplingTables>(
        form.pixels->world(), static_cast<std::size_t>(BytesPerPixel(depth)),
        [pixels] { pixels->ForgetReadPages(); });
  });
  return slot->form;
}

}  // namespace host
