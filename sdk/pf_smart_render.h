/* Records of the two-pass (smart) render protocol: in the pre-render pass
 * the effect asks for the input it needs and reports the output it can
 * produce; in the smart render pass it checks the worlds out and renders. */
#ifndef ORBULET_SDK_PF_SMART_RENDER_H
#define ORBULET_SDK_PF_SMART_RENDER_H

#include "sdk/pf_effect.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef A_long PF_Field;
typedef A_long PF_ChannelMask;

typedef struct PF_RenderRequest {
  PF_LRect rect; /* the part of the output wanted, in layer coordinates */
  PF_Field field;
  PF_ChannelMask channel_mask;
  PF_Boolean preserve_rgb_of_zero_alpha;
  char unused[3];
  A_long reserved[4];
} PF_RenderRequest;

typedef struct PF_CheckoutResult {
  PF_LRect result_rect;     /* what the checkout will supply */
  PF_LRect max_result_rect; /* all that the input could supply */
  PF_RationalScale par;
  A_long solid;
  A_long reserved[4];
} PF_CheckoutResult;

typedef struct PF_PreRenderInput {
  PF_RenderRequest output_request;
  A_short bitdepth;
} PF_PreRenderInput;

typedef struct PF_PreRenderOutput {
  PF_LRect result_rect;
  PF_LRect max_result_rect;
  PF_Boolean solid;
  A_long flags;
  void *pre_render_data;
} PF_PreRenderOutput;

typedef struct PF_PreRenderCallbacks {
  PF_Err (*checkout_layer)(PF_ProgPtr effect_ref, PF_ParamIndex index,
                           A_long checkout_id, const PF_RenderRequest *req,
                           A_long what_time, A_long time_step,
                           A_u_long time_scale,
                           PF_CheckoutResult *checkout_result);
} PF_PreRenderCallbacks;

typedef struct PF_PreRenderExtra {
  PF_PreRenderInput *input;
  PF_PreRenderOutput *output;
  PF_PreRenderCallbacks *cb;
} PF_PreRenderExtra;

typedef struct PF_SmartRenderInput {
  PF_RenderRequest output_request;
  A_short bitdepth;
  void *pre_render_data;
} PF_SmartRenderInput;

typedef struct PF_SmartRenderCallbacks {
  /* The pixels of a layer checked out in pre-render under checkout_id; *pixels
   * is null when the host has nothing to give. */
  PF_Err (*checkout_layer_pixels)(PF_ProgPtr effect_ref, A_long checkout_id,
                                  PF_EffectWorld **pixels);
  PF_Err (*checkin_layer_pixels)(PF_ProgPtr effect_ref, A_long checkout_id);
  PF_Err (*checkout_output)(PF_ProgPtr effect_ref, PF_EffectWorld **output);
} PF_SmartRenderCallbacks;

typedef struct PF_SmartRenderExtra {
  PF_SmartRenderInput *input;
  PF_SmartRenderCallbacks *cb;
} PF_SmartRenderExtra;

#ifdef __cplusplus
}
#endif

#endif
