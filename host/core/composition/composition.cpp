/*
 * Keeps each layer in a heap slot and hands out the slot's address as the layer handle, so a
 * handle survives both growth of the vector and a move of the composition. Every slot also points
 * back at its owner, which lets a call that holds just a layer handle reach the owner's call
 * counter. The suites count a call here before they do its work, and the count decides whether
 * that call fails.
 */
#include "host/core/composition/composition.h"

namespace host {

Composition::Composition() {
  CompositionLayer effect_layer;
  effect_layer.object_type = AEGP_ObjectType_AV;
  AddLayer(effect_layer);
}

Composition::Composition(Composition&& other) noexcept
    : slots_(std::move(other.slots_)),
      calls_(other.calls_.load()),
      fail_at_(other.fail_at_),
      fail_error_(other.fail_error_) {
  // The slots keep their addresses but still name `other` as their owner until this runs.
  Adopt();
}

Composition& Composition::operator=(Composition&& other) noexcept {
  slots_ = std::move(other.slots_);
  calls_.store(other.calls_.load());
  fail_at_ = other.fail_at_;
  fail_error_ = other.fail_error_;
  Adopt();
  return *this;
}

Composition::~Composition() = default;

void Composition::Adopt() {
  for (auto& slot : slots_) slot->owner = this;
}

A_long Composition::AddLayer(const CompositionLayer& layer) {
  slots_.push_back(std::make_unique<Slot>(Slot{this, layer}));
  return NumLayers() - 1;
}

A_long Composition::AddEmptyIndex() {
  slots_.push_back(std::make_unique<Slot>(Slot{this, std::nullopt}));
  return NumLayers() - 1;
}

A_long Composition::NumLayers() const {
  return static_cast<A_long>(slots_.size());
}

const CompositionLayer* Composition::Layer(A_long index) const {
  if (index < 0 || index >= NumLayers()) return nullptr;
  const auto& layer = slots_[static_cast<std::size_t>(index)]->layer;
  return layer ? &*layer : nullptr;
}

void Composition::FailCall(std::int64_t nth, A_Err error) {
  // With 4 calls made so far, nth = 3 sets fail_at_ to 7.
  fail_at_ = nth > 0 ? calls_.load() + nth : 0;
  fail_error_ = error;
}

std::int64_t Composition::SuiteCalls() const { return calls_.load(); }

A_Err Composition::CountCall() const {
  // fetch_add gives each concurrent call its own number, starting at 1, so a fail_at_ of 0 matches
  // none.
  const std::int64_t call = calls_.fetch_add(1) + 1;
  return call == fail_at_ ? fail_error_ : PF_Err_NONE;
}

AEGP_CompH Composition::Handle() const {
  return reinterpret_cast<AEGP_CompH>(const_cast<Composition*>(this));
}

AEGP_LayerH Composition::LayerHandle(A_long index) const {
  if (Layer(index) == nullptr) return nullptr;
  return reinterpret_cast<AEGP_LayerH>(
      slots_[static_cast<std::size_t>(index)].get());
}

const Composition* Composition::FromHandle(AEGP_CompH comp) {
  return reinterpret_cast<const Composition*>(comp);
}

Composition::LayerRef Composition::FromHandle(AEGP_LayerH layer) {
  if (layer == nullptr) return {nullptr, nullptr};
  const Slot* slot = reinterpret_cast<const Slot*>(layer);
  // LayerHandle gives null for an empty slot, so a handle it returned that is not null has a layer
  // to dereference.
  return {&*slot->layer, slot->owner};
}

}  // namespace host
