// The callbacks of the two smart-render passes. The input layer is the only
// layer there is: every checkout of it supplies the whole (downsampled)
// layer at origin 0, 0, and the output is a world of the pre-render's
// result_rect placed at that rectangle.
#include <algorithm>

#include "standalone/core/host/call_state.h"
#include "standalone/core/host/host_tables.h"
#include "standalone/core/host/world_fill.h"

namespace standalone {
namespace {

// Clamps each edge by itself, so a rectangle wholly beside the bounds collapses to an empty one on
// their border. With bounds {0, 0, 100, 50}, the request {120, 10, 150, 40} becomes {100, 10, 100,
// 40}, of width 0.
PF_LRect ClampInto(const PF_LRect& bounds, const PF_LRect& rect) {
  // std::clamp is undefined when its upper limit is below the lower one; the max keeps inverted
  // bounds from causing that.
  auto clamp = [](A_long v, A_long low, A_long high) { return std::clamp(v, low, std::max(low, high)); };
  return {clamp(rect.left, bounds.left, bounds.right), clamp(rect.top, bounds.top, bounds.bottom),
          clamp(rect.right, bounds.left, bounds.right), clamp(rect.bottom, bounds.top, bounds.bottom)};
}

// Records the checkout under its id, which CheckoutLayerPixels later looks up. A refused request
// is logged too, but adds no checkout and leaves *checkout_result untouched.
PF_Err CheckoutLayer(PF_ProgPtr effect_ref, PF_ParamIndex index, A_long checkout_id,
                     const PF_RenderRequest* req, A_long what_time, A_long time_step,
                     A_u_long time_scale, PF_CheckoutResult* checkout_result) {
  CallState& state = StateOf(effect_ref);
  CallRecord record;
  record.kind = CallKind::kCheckoutLayer;
  record.index = index;
  record.checkout_id = checkout_id;
  record.time = what_time;
  record.time_step = time_step;
  record.time_scale = time_scale;
  if (req != nullptr) {
    record.has_rect = true;
    record.rect = req->rect;
  }
  if (req == nullptr || checkout_result == nullptr) {
    record.result = PF_Err_BAD_CALLBACK_PARAM;
  } else if (index != 0) {
    record.result = PF_Err_INVALID_INDEX;
  } else {
    const PF_LRect extent{0, 0, state.input.width(), state.input.height()};
    *checkout_result = {};
    checkout_result->max_result_rect = extent;
    checkout_result->result_rect = ClampInto(extent, req->rect);
    checkout_result->par = state.settings.pixel_aspect_ratio;
    // Guards the list of checkouts, and is released at the end of this branch, before the log is
    // written.
    std::lock_guard lock(state.smart_mutex);
    state.layer_checkouts.push_back(
        {index, checkout_id, *req, what_time, time_step, time_scale, *checkout_result});
  }
  return state.log.Add(std::move(record));
}

PF_Err CheckoutLayerPixels(PF_ProgPtr effect_ref, A_long checkout_id,
                           PF_EffectWorld** pixels) {
  CallState& state = StateOf(effect_ref);
  CallRecord record;
  record.kind = CallKind::kCheckoutLayerPixels;
  record.checkout_id = checkout_id;
  if (pixels == nullptr) {
    record.result = PF_Err_BAD_CALLBACK_PARAM;
  } else {
    std::lock_guard lock(state.smart_mutex);
    // Ids serve only as proof of an earlier CheckoutLayer: each known id yields the same input
    // world, and an unknown one yields null and an error.
    const bool known = std::any_of(state.layer_checkouts.begin(), state.layer_checkouts.end(),
                                   [checkout_id](const LayerCheckout& c) {
                                     return c.checkout_id == checkout_id;
                                   });
    *pixels = known ? state.input.world() : nullptr;
    if (!known) record.result = PF_Err_BAD_CALLBACK_PARAM;
  }
  return state.log.Add(std::move(record));
}

// Only logs. The checkout stays in the list, so its id can still be used to get the pixels again,
// and an id that was never checked out is not refused.
PF_Err CheckinLayerPixels(PF_ProgPtr effect_ref, A_long checkout_id) {
  CallRecord record;
  record.kind = CallKind::kCheckinLayerPixels;
  record.checkout_id = checkout_id;
  return StateOf(effect_ref).log.Add(std::move(record));
}

PF_Err CheckoutOutput(PF_ProgPtr effect_ref, PF_EffectWorld** output) {
  CallState& state = StateOf(effect_ref);
  CallRecord record;
  record.kind = CallKind::kCheckoutOutput;
  {
    // Held across both the test and the creation below, so that two threads asking at once get one
    // world and not two.
    std::lock_guard lock(state.smart_mutex);
    // Without a stored pre-render output there is no rectangle to size the world by, so the
    // checkout fails.
    if (output == nullptr || !state.pre_render_output) {
      record.result = PF_Err_BAD_CALLBACK_PARAM;
    } else {
      const PF_LRect rect = state.pre_render_output->result_rect;
      record.has_rect = true;
      record.rect = rect;
      // Made on the first checkout only. Later ones return the same world with whatever has been
      // drawn into it, not prefilled again.
      if (!state.smart_output) {
        // An inverted rectangle gives an empty world instead of a negative size: {40, 10, 30, 20}
        // makes one 0 wide and 10 high.
        OwnedWorld world = OwnedWorld::Make(std::max(rect.right - rect.left, A_long{0}),
                                            std::max(rect.bottom - rect.top, A_long{0}),
                                            state.settings.depth);
        world.SetOrigin(rect.left, rect.top);
        state.smart_output = std::move(world);
        // The area counts from the world's own corner, not from the origin set above, so it starts
        // at 0, 0 wherever result_rect lies.
        FillArea(*state.smart_output->world(), {0, 0, state.smart_output->width(), state.smart_output->height()},
                 state.settings.output_prefill);
      }
      *output = state.smart_output->world();
    }
  }
  return state.log.Add(std::move(record));
}

constexpr PF_PreRenderCallbacks kPreRenderCallbacks = {CheckoutLayer};
// Filled by position, so the order must follow the members of PF_SmartRenderCallbacks.
constexpr PF_SmartRenderCallbacks kSmartRenderCallbacks = {
    CheckoutLayerPixels, CheckinLayerPixels, CheckoutOutput};

}  // namespace

const PF_PreRenderCallbacks& PreRenderCallbacksTable() { return kPreRenderCallbacks; }
const PF_SmartRenderCallbacks& SmartRenderCallbacksTable() { return kSmartRenderCallbacks; }

}  // namespace standalone
