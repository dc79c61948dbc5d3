/*
 * Answers the host's pre-render and smart render commands. PreRender learns how large the input
 * layer is, requests it in full and tells the host which part of the output will be produced.
 * SmartRender fetches the pixels, stores both worlds in the call and passes it to DispatchDepth.
 * The two are tied together by the input's checkout id, so PreRender has to succeed first.
 */
#include "module/effect/smart_render.h"

#include "module/common/param_index.h"
#include "module/effect/clip_rect.h"
#include "module/effect/depth_dispatch.h"

namespace orbulet {
namespace {

// Checkout ids of the input layer: the probe that only learns the extent,
// and the checkout that SmartRender takes.
constexpr A_long kExtentProbeCheckoutId = 9999;
// PreRender and SmartRender must use the same id, as it names the checkout whose pixels are
// fetched.
constexpr A_long kInputCheckoutId = 0;

// The smallest request that still makes the host report the full extent.
constexpr PF_LRect kProbeRect = {0, 0, 1, 1};

PF_Err CheckoutInput(const PF_InData* in_data, PF_PreRenderExtra& extra,
                     A_long checkout_id, const PF_RenderRequest& request,
                     PF_CheckoutResult& result) {
  return extra.cb->checkout_layer(in_data->effect_ref, PARAM_INPUT,
                                  checkout_id, &request, in_data->current_time,
                                  in_data->time_step, in_data->time_scale,
                                  &result);
}

}  // namespace

PF_Err PreRender(EffectCall& call, PF_PreRenderExtra& extra) {
  // Works on a copy, so the host's request keeps its values while the remaining fields, such as
  // the channel mask, carry over.
  PF_RenderRequest request = extra.input->output_request;
  request.field = PF_Field_FRAME;
  request.preserve_rgb_of_zero_alpha = false;
  request.rect = kProbeRect;

  PF_CheckoutResult result{};
  PF_Err err = CheckoutInput(call.in_data, extra, kExtentProbeCheckoutId,
                             request, result);
  if (err != PF_Err_NONE) return err;
  const PF_LRect extent = result.max_result_rect;

  request.rect = extent;
  err = CheckoutInput(call.in_data, extra, kInputCheckoutId, request, result);
  if (err != PF_Err_NONE) return err;

  extra.output->max_result_rect = extent;
  extra.output->result_rect = extra.input->output_request.rect;
  // A request beside the layer becomes empty: 400 to 500 against an extent of 0 to 320 gives 320
  // to 320.
  ClipRect(extent, extra.output->result_rect);
  return PF_Err_NONE;
}

PF_Err SmartRender(EffectCall& call, PF_SmartRenderExtra& extra) {
  PF_ProgPtr effect_ref = call.in_data->effect_ref;
  PF_EffectWorld* input = nullptr;
  PF_EffectWorld* output = nullptr;
  // The input stays checked out until the command ends; the host reclaims it.
  PF_Err err = extra.cb->checkout_layer_pixels(effect_ref, kInputCheckoutId,
                                               &input);
  if (err != PF_Err_NONE) return err;
  err = extra.cb->checkout_output(effect_ref, &output);
  if (err != PF_Err_NONE) return err;
  // A missing world without an error counts as nothing to draw, and the call is left unchanged.
  if (input == nullptr || output == nullptr) return PF_Err_NONE;

  call.input = input;
  call.output = output;
  call.smart = &extra;

  if (IsEmptyRect(extra.input->output_request.rect)) {
    // No colour and no rectangle means the whole world is cleared to transparent black.
    return call.in_data->utils->fill(effect_ref, nullptr, nullptr, output);
  }
  if (input->width > 0 && input->height > 0 && output->width > 0 &&
      output->height > 0) {
    return DispatchDepth(call);
  }
  return PF_Err_NONE;
}

}  // namespace orbulet
