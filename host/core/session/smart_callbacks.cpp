// The callbacks of the two smart-render passes. The input layer is the only
// layer there is: every checkout of it supplies the whole (downsampled)
// layer at origin 0, 0, and the output is a world of the pre-render's
// result_rect placed at that rectangle.
#include <algorithm>

#include "host/core/session/internal/call_state.h"
#include "host/core/session/internal/guarded_callback.h"
#include "host/core/session/session.h"
#include "host/core/session/internal/host_tables.h"
#include "host/core/session/world_fill.h"

namespace host {
namespace {

// Clamps each edge on its own, so a rectangle outside the bounds collapses to an empty one at the
// border: {10, 0, 12, 3} in a 7 x 5 layer becomes {7, 0, 7, 3}. The inner max keeps high from
// falling below low, for which std::clamp is undefined.
PF_LRect ClampInto(const PF_LRect& bounds, const PF_LRect& rect) {
  auto clamp = [](A_long v, A_long low, A_long high) { return std::clamp(v, low, std::max(low, high)); };
  return {clamp(rect.left, bounds.left, bounds.right), clamp(rect.top, bounds.top, bounds.bottom),
          clamp(rect.right, bounds.left, bounds.right), clamp(rect.bottom, bounds.top, bounds.bottom)};
}

// Answers with rectangles only; the pixels follow in CheckoutLayerPixels, which accepts just the
// ids stored here. Refused calls are logged with their error but store no checkout.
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
  // Asked before the arguments are checked, so the fault point sees refused calls too. A bad
  // argument still takes precedence over the injected error.
  const Injection fault = state.fault_points.HostCall("checkout_layer", kErrorWays);
  if (req == nullptr || checkout_result == nullptr) {
    record.result = PF_Err_BAD_CALLBACK_PARAM;
  } else if (index != 0) {
    record.result = PF_Err_INVALID_INDEX;
  } else if (fault.error_now()) {
    record.result = fault.code;
  } else {
    // Whatever code After returns, the result is filled in and the checkout stored.
    record.result = fault.After(PF_Err_NONE);
    const PF_LRect extent{0, 0, state.input.width(), state.input.height()};
    *checkout_result = {};
    checkout_result->max_result_rect = extent;
    checkout_result->result_rect = ClampInto(extent, req->rect);
    checkout_result->par = state.settings.pixel_aspect_ratio;
    // layer_checkouts is also read by CheckoutLayerPixels under the same mutex. The lock ends with
    // this branch, before the record is logged.
    std::lock_guard lock(state.smart_mutex);
    state.layer_checkouts.push_back(
        {index, checkout_id, *req, what_time, time_step, time_scale, *checkout_result});
  }
  return state.log.Add(std::move(record));
}

// Hands out the call's own input world, not a copy, so every checkout of a known id returns the
// same pixels. An unknown id gets a null pointer along with the error.
PF_Err CheckoutLayerPixels(PF_ProgPtr effect_ref, A_long checkout_id,
                           PF_EffectWorld** pixels) {
  CallState& state = StateOf(effect_ref);
  CallRecord record;
  record.kind = CallKind::kCheckoutLayerPixels;
  record.checkout_id = checkout_id;
  const Injection fault = state.fault_points.HostCall(
      "checkout_layer_pixels", kErrorWays | FaultKind::kNullResult | FaultKind::kWithoutPixels);
  if (pixels == nullptr) {
    record.result = PF_Err_BAD_CALLBACK_PARAM;
  } else if (fault.error_now()) {
    record.result = fault.code;
  } else {
    std::lock_guard lock(state.smart_mutex);
    const bool known = std::any_of(state.layer_checkouts.begin(), state.layer_checkouts.end(),
                                   [checkout_id](const LayerCheckout& c) {
                                     return c.checkout_id == checkout_id;
                                   });
    *pixels = known ? state.input.world() : nullptr;
    if (!known) {
      record.result = PF_Err_BAD_CALLBACK_PARAM;
    } else if (fault.null_result()) {
      *pixels = nullptr;
    } else if (fault.without_pixels()) {
      // Made once and kept in the call state, so the pointer handed out stays valid after this
      // function returns and repeated checkouts get the same world.
      if (!state.input_without_pixels) {
        state.input_without_pixels = OwnedWorld::MakeWithoutPixels(
            state.input.width(), state.input.height(), state.input.depth());
      }
      *pixels = state.input_without_pixels->world();
    } else {
      record.result = fault.After(PF_Err_NONE);
    }
  }
  return state.log.Add(std::move(record));
}

// Releases nothing, since the input world belongs to the call state, and accepts any id without
// looking it up. The call matters for the log and for injected errors.
PF_Err CheckinLayerPixels(PF_ProgPtr effect_ref, A_long checkout_id) {
  CallState& state = StateOf(effect_ref);
  CallRecord record;
  record.kind = CallKind::kCheckinLayerPixels;
  record.checkout_id = checkout_id;
  const Injection fault =
      state.fault_points.HostCall("checkin_layer_pixels", WaysOf(FaultKind::kError));
  if (fault.error_now()) record.result = fault.code;
  return state.log.Add(std::move(record));
}

// Needs the pre-render's output to be present, because result_rect gives the world its size and
// origin. The mutex is held while the world is created, so simultaneous first checkouts cannot
// make two.
PF_Err CheckoutOutput(PF_ProgPtr effect_ref, PF_EffectWorld** output) {
  CallState& state = StateOf(effect_ref);
  CallRecord record;
  record.kind = CallKind::kCheckoutOutput;
  const Injection fault = state.fault_points.HostCall(
      "checkout_output", kErrorWays | FaultKind::kNullResult | FaultKind::kWithoutPixels);
  {
    std::lock_guard lock(state.smart_mutex);
    if (output == nullptr || !state.pre_render_output) {
      record.result = PF_Err_BAD_CALLBACK_PARAM;
    } else if (fault.error_now()) {
      record.result = fault.code;
    } else if (fault.null_result()) {
      *output = nullptr;
    } else {
      const PF_LRect rect = state.pre_render_output->result_rect;
      record.has_rect = true;
      record.rect = rect;
      // Only the first checkout creates and prefills the world. Later ones return the same world
      // untouched, so pixels already rendered survive.
      if (!state.smart_output) {
        // An inverted rectangle gives an empty world: left 5 and right 2 make max(-3, 0) = 0.
        const A_long width = std::max(rect.right - rect.left, A_long{0});
        const A_long height = std::max(rect.bottom - rect.top, A_long{0});
        // The prefill below sets every pixel.
        OwnedWorld world =
            fault.without_pixels()
                ? OwnedWorld::MakeWithoutPixels(width, height, state.settings.depth)
                : OwnedWorld::Make(width, height, state.settings.depth, InitialPixels::kUnset,
                                   state.session.buffers());
        // A result_rect of {1, 0, 4, 3} becomes a 3 x 3 world with origin (1, 0).
        world.SetOrigin(rect.left, rect.top);
        state.smart_output = std::move(world);
        if (state.smart_output->has_pixels()) {
          // The area is in the world's own pixels and so starts at 0, 0, not at the origin set
          // above.
          FillArea(*state.smart_output->world(), {0, 0, width, height},
                   state.settings.output_prefill);
        }
      }
      *output = state.smart_output->world();
      record.result = fault.After(PF_Err_NONE);
    }
  }
  return state.log.Add(std::move(record));
}

// The initialisers are positional, here and in the next table, so their order must follow the
// fields of the struct.
constexpr PF_PreRenderCallbacks kPreRenderCallbacks = {Guarded<CheckoutLayer>};
constexpr PF_SmartRenderCallbacks kSmartRenderCallbacks = {
    Guarded<CheckoutLayerPixels>, Guarded<CheckinLayerPixels>, Guarded<CheckoutOutput>};

}  // namespace

const PF_PreRenderCallbacks& PreRenderCallbacksTable() { return kPreRenderCallbacks; }
const PF_SmartRenderCallbacks& SmartRenderCallbacksTable() { return kSmartRenderCallbacks; }

}  // namespace host
