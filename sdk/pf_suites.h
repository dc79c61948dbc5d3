/* Suites of the effect host interface: tables of function pointers that an
 * effect acquires by name and version through SPBasicSuite (pf_basic.h).
 * The order of the functions in each table is part of the contract. */
#ifndef ORBULET_SDK_PF_SUITES_H
#define ORBULET_SDK_PF_SUITES_H

#include "sdk/pf_effect.h"

#ifdef __cplusplus
extern "C" {
#endif

#define kPFParamUtilsSuite "PF Param Utils Suite"
#define kPFParamUtilsSuiteVersion2 2
#define kPFColorParamSuite "PF ColorParamSuite"
#define kPFColorParamSuiteVersion1 1
#define kPFWorldSuite "PF World Suite"
#define kPFWorldSuiteVersion1 1
#define kPFWorldSuiteVersion2 2
#define kPFIterateFloatSuite "PF iterateFloat Suite"
#define kPFIterateFloatSuiteVersion1 1
#define kPFSampling8Suite "PF Sampling8 Suite"
#define kPFSampling16Suite "PF Sampling16 Suite"
#define kPFSamplingFloatSuite "PF SamplingFloat Suite"
#define kPFSamplingSuiteVersion1 1

typedef struct PF_ParamUtilsSuite2 {
  /* Changes how the host shows parameter `index` (its ui_flags and flags);
   * the definition's value is not taken over. */
  PF_Err (*PF_UpdateParamUI)(PF_ProgPtr effect_ref, PF_ParamIndex index,
                             const PF_ParamDef *def);
} PF_ParamUtilsSuite2;

typedef struct PF_ColorParamSuite1 {
  /* The full-precision colour behind a checked-out colour parameter. */
  PF_Err (*PF_GetFloatingPointColorFromColorDef)(PF_ProgPtr effect_ref,
                                                 const PF_ParamDef *color_def,
                                                 PF_PixelFloat *color);
} PF_ColorParamSuite1;

typedef struct PF_WorldSuite1 {
  PF_Err (*new_world)(PF_ProgPtr effect_ref, A_long width, A_long height,
                      A_long flags, PF_EffectWorld *world);
  PF_Err (*dispose_world)(PF_ProgPtr effect_ref, PF_EffectWorld *world);
} PF_WorldSuite1;

typedef struct PF_WorldSuite2 {
  PF_Err (*PF_NewWorld)(PF_ProgPtr effect_ref, A_long width, A_long height,
                        PF_Boolean clear_pix, PF_PixelFormat pixel_format,
                        PF_EffectWorld *world);
  PF_Err (*PF_DisposeWorld)(PF_ProgPtr effect_ref, PF_EffectWorld *world);
  PF_Err (*PF_GetPixelFormat)(const PF_EffectWorld *world,
                              PF_PixelFormat *pixel_format);
} PF_WorldSuite2;

typedef struct PF_IterateFloatSuite1 {
  PF_Err (*iterate)(PF_InData *in_data, A_long progress_base,
                    A_long progress_final, PF_EffectWorld *src,
                    const PF_LRect *area, void *refcon,
                    PF_IteratePixelFloatFunc pix_fn, PF_EffectWorld *dst);
} PF_IterateFloatSuite1;

/* Parameters of one sampling call. Radii and area are 16.16 fixed point in
 * source pixels; radii of zero ask for a point sample. */
typedef struct PF_SampPB {
  PF_Fixed x_radius;
  PF_Fixed y_radius;
  PF_Fixed area;
  PF_EffectWorld *src;
  A_long reserved[4];
} PF_SampPB;

/* x and y are 16.16 fixed-point source coordinates; the result goes to *dst. */
typedef struct PF_Sampling8Suite1 {
  PF_Err (*nn_sample)(PF_ProgPtr, PF_Fixed x, PF_Fixed y, const PF_SampPB *,
                      PF_Pixel *dst);
  PF_Err (*subpixel_sample)(PF_ProgPtr, PF_Fixed x, PF_Fixed y,
                            const PF_SampPB *, PF_Pixel *dst);
  PF_Err (*area_sample)(PF_ProgPtr, PF_Fixed x, PF_Fixed y, const PF_SampPB *,
                        PF_Pixel *dst);
} PF_Sampling8Suite1;

typedef struct PF_Sampling16Suite1 {
  PF_Err (*nn_sample16)(PF_ProgPtr, PF_Fixed x, PF_Fixed y, const PF_SampPB *,
                        PF_Pixel16 *dst);
  PF_Err (*subpixel_sample16)(PF_ProgPtr, PF_Fixed x, PF_Fixed y,
                              const PF_SampPB *, PF_Pixel16 *dst);
  PF_Err (*area_sample16)(PF_ProgPtr, PF_Fixed x, PF_Fixed y,
                          const PF_SampPB *, PF_Pixel16 *dst);
} PF_Sampling16Suite1;

typedef struct PF_SamplingFloatSuite1 {
  PF_Err (*nn_sample_float)(PF_ProgPtr, PF_Fixed x, PF_Fixed y,
                            const PF_SampPB *, PF_PixelFloat *dst);
  PF_Err (*subpixel_sample_float)(PF_ProgPtr, PF_Fixed x, PF_Fixed y,
                                  const PF_SampPB *, PF_PixelFloat *dst);
  PF_Err (*area_sample_float)(PF_ProgPtr, PF_Fixed x, PF_Fixed y,
                              const PF_SampPB *, PF_PixelFloat *dst);
} PF_SamplingFloatSuite1;

#ifdef __cplusplus
}
#endif

#endif
