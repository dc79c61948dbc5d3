/* Basic scalar types, error codes and the basic suite of the effect host
 * interface.
 *
 * This is our own C-compatible description of the interface between a
 * compositing host and an effect module. Everything here is plain data and
 * function pointers so that the module (C++), the host side and a real
 * host agree on layout without sharing any code. Values of codes and flags are
 * the ones hosts use; they are part of the binary contract and must not change.
 */
#ifndef ORBULET_SDK_PF_BASIC_H
#define ORBULET_SDK_PF_BASIC_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t A_long;
typedef uint32_t A_u_long;
typedef int16_t A_short;
typedef uint16_t A_u_short;
typedef uint8_t A_u_char;
typedef uint8_t A_Boolean;
typedef uint8_t PF_Boolean;
typedef int32_t A_Err;
typedef int32_t PF_Err;

/* Signed 16.16 fixed point. */
typedef int32_t PF_Fixed;
#define PF_FIXED_ONE 65536

/* Opaque reference to the host's instance of the effect. */
typedef struct PF_ProgressInfo *PF_ProgPtr;

/* Error codes. */
enum {
  PF_Err_NONE = 0,
  PF_Err_OUT_OF_MEMORY = 4,
  PF_Err_INTERNAL_STRUCT_DAMAGED = 512,
  PF_Err_INVALID_INDEX = 513,
  PF_Err_UNRECOGNIZED_PARAM_TYPE = 514,
  PF_Err_INVALID_CALLBACK = 515,
  PF_Err_BAD_CALLBACK_PARAM = 516,
  /* Returned by progress() when the user cancels a render. */
  PF_Interrupt_CANCEL = 517
};

/* A ratio such as a downsample factor or a pixel aspect ratio. */
typedef struct PF_RationalScale {
  A_long num;
  A_u_long den;
} PF_RationalScale;

/* Interface version of the host (for example 13.28). */
typedef struct PF_SpecVersion {
  A_short major;
  A_short minor;
} PF_SpecVersion;

/* Rectangle; right and bottom are exclusive. */
typedef struct PF_LRect {
  A_long left;
  A_long top;
  A_long right;
  A_long bottom;
} PF_LRect;

/* The basic suite: every other suite is acquired through it by name and
 * version, and each acquisition must be matched by one release under the
 * same name and version. A non-zero result means the suite is not available
 * and *suite is left unusable. */
typedef struct SPBasicSuite {
  A_Err (*AcquireSuite)(const char *name, A_long version, const void **suite);
  A_Err (*ReleaseSuite)(const char *name, A_long version);
} SPBasicSuite;

#ifdef __cplusplus
}
#endif

#endif
