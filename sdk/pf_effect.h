/* Records, callbacks, commands and flags of the effect host interface: what
 * the host hands an effect on every call of its entry point, and what the
 * effect hands back. See pf_basic.h for the conventions. */
#ifndef ORBULET_SDK_PF_EFFECT_H
#define ORBULET_SDK_PF_EFFECT_H

#include "sdk/pf_basic.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Pixels --------------------------------------------------------------
 * Channels are stored alpha first, straight (not premultiplied). 16-bit
 * channels run from 0 to 32768; float channels use 1.0 as full intensity. */
typedef struct PF_Pixel {
  A_u_char alpha, red, green, blue;
} PF_Pixel;
typedef PF_Pixel PF_Pixel8;

typedef struct PF_Pixel16 {
  A_u_short alpha, red, green, blue;
} PF_Pixel16;

typedef struct PF_PixelFloat {
  float alpha, red, green, blue;
} PF_PixelFloat;

#define PF_MAX_CHAN8 255
#define PF_MAX_CHAN16 32768

/* Pixel-format codes: four characters whose bytes in memory spell the code. */
typedef A_u_long PF_PixelFormat;
enum {
  PF_PixelFormat_ARGB32 = 0x62677261u,  /* "argb", 8 bits per channel */
  PF_PixelFormat_ARGB64 = 0x36316561u,  /* "ae16", 16 bits per channel */
  PF_PixelFormat_ARGB128 = 0x32336561u, /* "ae32", 32-bit float channels */
  PF_PixelFormat_INVALID = 0x66646162u  /* "badf", not known yet */
};

/* ---- Worlds (images) ------------------------------------------------------ */
enum {
  PF_WorldFlag_DEEP = 1 /* 16 bits per channel */
};

typedef struct PF_EffectWorld {
  A_long world_flags;
  void *data;       /* first pixel of the first row */
  A_long rowbytes;  /* stride between rows in bytes, may exceed width*pixel */
  A_long width;
  A_long height;
  A_long origin_x;  /* position of pixel (0, 0) in the layer's coordinates */
  A_long origin_y;
  PF_LRect extent_hint;
  void *host_reserved; /* the host's own bookkeeping, never touched by effects */
} PF_EffectWorld;
typedef PF_EffectWorld PF_LayerDef;

/* Flags of the World Suite 1 new-world operation. */
enum {
  PF_NewWorldFlag_CLEAR_PIXELS = 1,
  PF_NewWorldFlag_DEEP_PIXELS = 2
};

/* ---- Parameters ----------------------------------------------------------- */
typedef A_long PF_ParamIndex;

enum {
  PF_Param_LAYER = 0,
  PF_Param_SLIDER = 1,
  PF_Param_FIX_SLIDER = 2,
  PF_Param_ANGLE = 3,
  PF_Param_CHECKBOX = 4,
  PF_Param_COLOR = 5,
  PF_Param_POINT = 6,
  PF_Param_POPUP = 7,
  PF_Param_ARBITRARY_DATA = 11,
  PF_Param_PATH = 12,
  PF_Param_GROUP_START = 13,
  PF_Param_GROUP_END = 14
};
typedef A_long PF_ParamType;

/* Parameter flags. */
enum {
  PF_ParamFlag_CANNOT_TIME_VARY = 2,
  PF_ParamFlag_COLLAPSE_TWIRLY = 32,
  PF_ParamFlag_SUPERVISE = 64
};
/* User-interface flags. */
enum {
  PF_PUI_DISABLED = 32
};
/* Display flags of a fixed slider. */
enum {
  PF_ValueDisplayFlag_PERCENT = 1
};

typedef struct PF_FixedSliderDef {
  PF_Fixed value;
  PF_Fixed valid_min, valid_max;
  PF_Fixed slider_min, slider_max;
  PF_Fixed dephault;
  A_short precision; /* decimals shown */
  A_short display_flags;
} PF_FixedSliderDef;

typedef struct PF_AngleDef {
  PF_Fixed value; /* degrees */
  PF_Fixed dephault;
} PF_AngleDef;

typedef struct PF_CheckBoxDef {
  A_long value;
  A_long dephault;
} PF_CheckBoxDef;

typedef struct PF_ColorDef {
  PF_Pixel value;
  PF_Pixel dephault;
} PF_ColorDef;

typedef struct PF_PointDef {
  PF_Fixed x_value, y_value; /* layer pixels at checkout; percent in a default */
  PF_Fixed x_dephault, y_dephault;
  PF_Boolean restrict_bounds;
} PF_PointDef;

typedef struct PF_PopupDef {
  A_long value; /* choice number, counted from 1 */
  A_short num_choices;
  A_short dephault;
  const char *namesptr; /* entries separated by '|' */
} PF_PopupDef;

typedef union PF_ParamDefUnion {
  PF_LayerDef ld;
  PF_FixedSliderDef fd;
  PF_AngleDef ad;
  PF_CheckBoxDef bd;
  PF_ColorDef cd;
  PF_PointDef td;
  PF_PopupDef pd;
} PF_ParamDefUnion;

#define PF_MAX_EFFECT_PARAM_NAME_LEN 31

typedef struct PF_ParamDef {
  A_long id; /* disk id: the key under which a project stores the value */
  A_long ui_flags;
  PF_ParamType param_type;
  char name[PF_MAX_EFFECT_PARAM_NAME_LEN + 1];
  A_long flags;
  PF_ParamDefUnion u;
} PF_ParamDef;
typedef PF_ParamDef *PF_ParamDefPtr;
typedef PF_ParamDef **PF_ParamList;

/* ---- Commands, qualities, fields --------------------------------------- */
enum {
  PF_Cmd_ABOUT = 0,
  PF_Cmd_GLOBAL_SETUP = 1,
  PF_Cmd_UNUSED_0 = 2,
  PF_Cmd_GLOBAL_SETDOWN = 3,
  PF_Cmd_PARAMS_SETUP = 4,
  PF_Cmd_RENDER = 11,
  PF_Cmd_USER_CHANGED_PARAM = 13,
  PF_Cmd_UPDATE_PARAMS_UI = 14,
  PF_Cmd_QUERY_DYNAMIC_FLAGS = 18,
  PF_Cmd_SMART_PRE_RENDER = 23,
  PF_Cmd_SMART_RENDER = 24
};
typedef A_long PF_Cmd;

enum { PF_Quality_LO = 0, PF_Quality_HI = 1 };
enum { PF_Field_FRAME = 0 };

/* Version encoding of my_version: bits 0-8 build, 9-10 stage, 11-14 fix,
 * 15-18 subversion, 19-21 version. */
enum { PF_Stage_DEVELOP = 0, PF_Stage_ALPHA = 1, PF_Stage_BETA = 2, PF_Stage_RELEASE = 3 };
#define PF_VERSION(vers, subvers, fix, stage, build)                            \
  ((((A_u_long)(vers) & 7u) << 19) | (((A_u_long)(subvers) & 15u) << 15) |    \
   (((A_u_long)(fix) & 15u) << 11) | (((A_u_long)(stage) & 3u) << 9) |        \
   ((A_u_long)(build) & 511u))

/* Global output flags (out_flags). */
enum {
  PF_OutFlag_WIDE_TIME_INPUT = 1 << 1,
  PF_OutFlag_NON_PARAM_VARY = 1 << 2,
  PF_OutFlag_DEEP_COLOR_AWARE = 1 << 25,
  PF_OutFlag_SEND_UPDATE_PARAMS_UI = 1 << 26
};
/* Second set of output flags (out_flags2). */
enum {
  PF_OutFlag2_SUPPORTS_QUERY_DYNAMIC_FLAGS = 1 << 0,
  PF_OutFlag2_I_USE_3D_LIGHTS = 1 << 2,
  PF_OutFlag2_I_AM_THREADSAFE = 1 << 4,
  PF_OutFlag2_SUPPORTS_SMART_RENDER = 1 << 10,
  PF_OutFlag2_FLOAT_COLOR_AWARE = 1 << 12
};

/* ---- Callbacks ------------------------------------------------------------ */
struct PF_InData;

typedef PF_Err (*PF_IteratePixel8Func)(void *refcon, A_long x, A_long y,
                                       PF_Pixel *in, PF_Pixel *out);
typedef PF_Err (*PF_IteratePixel16Func)(void *refcon, A_long x, A_long y,
                                        PF_Pixel16 *in, PF_Pixel16 *out);
typedef PF_Err (*PF_IteratePixelFloatFunc)(void *refcon, A_long x, A_long y,
                                           PF_PixelFloat *in,
                                           PF_PixelFloat *out);

/* Calls through which an effect reads its parameters and talks to the user. */
typedef struct PF_InteractCallbacks {
  /* Fills *param with the value of parameter `index` at the given time. The
   * record stays valid until checked in. */
  PF_Err (*checkout_param)(PF_ProgPtr effect_ref, PF_ParamIndex index,
                           A_long what_time, A_long time_step,
                           A_u_long time_scale, PF_ParamDef *param);
  PF_Err (*checkin_param)(PF_ProgPtr effect_ref, PF_ParamDef *param);
  /* Appends a parameter definition during parameter set-up when index is -1. */
  PF_Err (*add_param)(PF_ProgPtr effect_ref, PF_ParamIndex index,
                      PF_ParamDefPtr def);
  /* Reports progress; a non-zero result asks the effect to stop and return
   * that code. */
  PF_Err (*progress)(PF_ProgPtr effect_ref, A_long current, A_long total);
} PF_InteractCallbacks;

/* The C library functions an effect is to use, so that host and effect agree
 * on every result. */
typedef struct PF_ANSICallbacks {
  double (*sin)(double);
  double (*cos)(double);
  double (*sqrt)(double);
  double (*pow)(double, double);
  A_long (*sprintf)(char *buffer, const char *format, ...);
  char *(*strcpy)(char *dest, const char *src);
} PF_ANSICallbacks;

typedef struct PF_UtilCallbacks {
  /* Fills rect (all of world when null) with color (transparent black when
   * null). */
  PF_Err (*fill)(PF_ProgPtr effect_ref, const PF_Pixel *color,
                 const PF_LRect *rect, PF_EffectWorld *world);
  /* Calls pix_fn once for every pixel of area (all of dst when null),
   * reporting progress from progress_base to progress_final; stops at the
   * first non-zero result and returns it. */
  PF_Err (*iterate)(struct PF_InData *in_data, A_long progress_base,
                    A_long progress_final, PF_EffectWorld *src,
                    const PF_LRect *area, void *refcon,
                    PF_IteratePixel8Func pix_fn, PF_EffectWorld *dst);
  PF_Err (*iterate16)(struct PF_InData *in_data, A_long progress_base,
                      A_long progress_final, PF_EffectWorld *src,
                      const PF_LRect *area, void *refcon,
                      PF_IteratePixel16Func pix_fn, PF_EffectWorld *dst);
  PF_ANSICallbacks ansi;
} PF_UtilCallbacks;

/* ---- The records of one call ---------------------------------------------- */
typedef struct PF_InData {
  PF_InteractCallbacks inter;
  PF_UtilCallbacks *utils;
  PF_ProgPtr effect_ref;
  A_long quality;            /* PF_Quality_LO or PF_Quality_HI */
  PF_SpecVersion version;    /* the host's interface version */
  A_long current_time;       /* in time_scale units */
  A_long time_step;          /* duration of the frame being rendered */
  A_long total_time;
  A_long local_time_step;    /* duration of one frame of the layer */
  A_u_long time_scale;       /* units per second */
  PF_Fixed shutter_phase;
  PF_Fixed shutter_angle;    /* 1.0 is a 360-degree shutter */
  A_long width;              /* the layer's full-resolution size */
  A_long height;
  PF_RationalScale downsample_x;
  PF_RationalScale downsample_y;
  PF_RationalScale pixel_aspect_ratio;
  const SPBasicSuite *pica_basicP;
} PF_InData;

#define PF_MAX_RETURN_MSG_LEN 256

typedef struct PF_OutData {
  A_u_long my_version;
  A_long num_params;
  A_long out_flags;
  A_long out_flags2;
  char return_msg[PF_MAX_RETURN_MSG_LEN];
} PF_OutData;

#ifdef __cplusplus
}
#endif

#endif
