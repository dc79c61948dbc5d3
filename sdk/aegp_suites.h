/* Composition suites: how an effect reaches the composition that holds its
 * layer, that composition's light layers and their animated values.
 *
 * Only the operations the effect uses are named. A suite is a table whose
 * operations sit at fixed positions, so the unused positions before and
 * between them are kept as reserved entries of pointer size; the slot number
 * of each named operation is given beside it. */
#ifndef ORBULET_SDK_AEGP_SUITES_H
#define ORBULET_SDK_AEGP_SUITES_H

#include "sdk/pf_effect.h"

#ifdef __cplusplus
extern "C" {
#endif

#define kAEGPPFInterfaceSuite "AEGP PF Interface Suite"
#define kAEGPPFInterfaceSuiteVersion1 1
#define kAEGPLayerSuite "AEGP Layer Suite"
#define kAEGPLayerSuiteVersion5 5
#define kAEGPLightSuite "AEGP Light Suite"
#define kAEGPLightSuiteVersion1 1
#define kAEGPStreamSuite "AEGP Stream Suite"
#define kAEGPStreamSuiteVersion4 4

typedef struct AEGP_Layer *AEGP_LayerH;
typedef struct AEGP_Comp *AEGP_CompH;
typedef void (*AEGP_ReservedFunc)(void);

typedef struct A_Time {
  A_long value;
  A_u_long scale;
} A_Time;

/* Row-vector convention: a point p maps to p * mat; row 3 is the translation. */
typedef struct A_Matrix4 {
  double mat[4][4];
} A_Matrix4;

typedef A_long AEGP_LTimeMode;
enum { AEGP_LTimeMode_LayerTime = 0, AEGP_LTimeMode_CompTime = 1 };

typedef A_long AEGP_ObjectType;
enum {
  AEGP_ObjectType_AV = 0,
  AEGP_ObjectType_LIGHT = 1,
  AEGP_ObjectType_CAMERA = 2,
  AEGP_ObjectType_TEXT = 3
};

typedef A_long AEGP_LightType;
enum {
  AEGP_LightType_PARALLEL = 0,
  AEGP_LightType_SPOT = 1,
  AEGP_LightType_POINT = 2,
  AEGP_LightType_AMBIENT = 3
};

typedef A_long AEGP_LayerStream;
enum {
  AEGP_LayerStream_INTENSITY = 16,    /* percent */
  AEGP_LayerStream_COLOR = 17,
  AEGP_LayerStream_CONE_ANGLE = 18,   /* degrees, full angle */
  AEGP_LayerStream_CONE_FEATHER = 19  /* percent */
};

typedef A_long AEGP_StreamType;
enum {
  AEGP_StreamType_NO_DATA = 0,
  AEGP_StreamType_OneD = 4,
  AEGP_StreamType_COLOR = 5
};

typedef struct AEGP_ColorVal {
  double alpha, red, green, blue; /* 0 to 1 */
} AEGP_ColorVal;

typedef union AEGP_StreamVal2 {
  double one_d;
  double three_d[3];
  AEGP_ColorVal color;
} AEGP_StreamVal2;

typedef struct AEGP_PFInterfaceSuite1 {
  /* slot 0 */ A_Err (*AEGP_GetEffectLayer)(PF_ProgPtr effect_ref,
                                            AEGP_LayerH *layer);
  /* slot 1 */ AEGP_ReservedFunc reserved1;
  /* slot 2 */ A_Err (*AEGP_ConvertEffectToCompTime)(PF_ProgPtr effect_ref,
                                                     A_long what_time,
                                                     A_u_long time_scale,
                                                     A_Time *comp_time);
} AEGP_PFInterfaceSuite1;

typedef struct AEGP_LayerSuite5 {
  /* slot 0 */ A_Err (*AEGP_GetCompNumLayers)(AEGP_CompH comp, A_long *count);
  /* slot 1 */ A_Err (*AEGP_GetCompLayerByIndex)(AEGP_CompH comp, A_long index,
                                                 AEGP_LayerH *layer);
  /* slots 2-4 */ AEGP_ReservedFunc reserved2[3];
  /* slot 5 */ A_Err (*AEGP_GetLayerParentComp)(AEGP_LayerH layer,
                                                AEGP_CompH *comp);
  /* slots 6-26 */ AEGP_ReservedFunc reserved6[21];
  /* slot 27 */ A_Err (*AEGP_GetLayerObjectType)(AEGP_LayerH layer,
                                                 AEGP_ObjectType *type);
  /* slots 28-29 */ AEGP_ReservedFunc reserved28[2];
  /* slot 30 */ A_Err (*AEGP_IsVideoActive)(AEGP_LayerH layer,
                                            AEGP_LTimeMode time_mode,
                                            const A_Time *time,
                                            A_Boolean *is_active);
  /* slots 31-36 */ AEGP_ReservedFunc reserved31[6];
  /* slot 37 */ A_Err (*AEGP_GetLayerToWorldXformFromView)(
      AEGP_LayerH layer, const A_Time *view_time, const A_Time *comp_time,
      A_Matrix4 *transform);
} AEGP_LayerSuite5;

typedef struct AEGP_LightSuite1 {
  /* slot 0 */ A_Err (*AEGP_GetLightType)(AEGP_LayerH layer,
                                          AEGP_LightType *type);
} AEGP_LightSuite1;

typedef struct AEGP_StreamSuite4 {
  /* slots 0-14 */ AEGP_ReservedFunc reserved0[15];
  /* slot 15 */ A_Err (*AEGP_GetLayerStreamValue)(
      AEGP_LayerH layer, AEGP_LayerStream stream, AEGP_LTimeMode time_mode,
      const A_Time *time, A_Boolean pre_expression, AEGP_StreamVal2 *value,
      AEGP_StreamType *type);
} AEGP_StreamSuite4;

#ifdef __cplusplus
}
#endif

#endif
