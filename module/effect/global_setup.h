// What global set-up declares to the host. The plug-in property list in
// resource/VQOrbulet_pipl.rc carries the same three numbers (eVER, eGLO,
// eGL2); a test decodes it and compares, so they cannot drift apart.
#pragma once

#include "sdk/effect_api.h"

namespace orbulet {

// Version 1.9, fix 0, release stage, build 0.
inline constexpr A_u_long kModuleVersion =
    PF_VERSION(1, 9, 0, PF_Stage_RELEASE, 0);
static_assert(kModuleVersion == 0x000C8600);

// Frames read the layer at other times (the particle history) and change
// with time even when no parameter does; 16 bits are rendered; the light
// controls' state is recomputed whenever the host shows them.
inline constexpr A_long kGlobalOutFlags =
    PF_OutFlag_WIDE_TIME_INPUT | PF_OutFlag_NON_PARAM_VARY |
    PF_OutFlag_DEEP_COLOR_AWARE | PF_OutFlag_SEND_UPDATE_PARAMS_UI;
static_assert(kGlobalOutFlags == 0x06000006);

// Dynamic flags, composition lights (until the first dynamic-flags query
// says otherwise), smart rendering and float colour. Not thread-safe: the
// host's thread-safety bit is deliberately absent.
inline constexpr A_long kGlobalOutFlags2 =
    PF_OutFlag2_SUPPORTS_QUERY_DYNAMIC_FLAGS | PF_OutFlag2_I_USE_3D_LIGHTS |
    PF_OutFlag2_SUPPORTS_SMART_RENDER | PF_OutFlag2_FLOAT_COLOR_AWARE;
static_assert(kGlobalOutFlags2 == 0x00001405);

// Writes my_version and ORs the flags into what the host put there.
PF_Err GlobalSetUp(PF_OutData* out_data);

}  // namespace orbulet
