#include "module/effect/about.h"

namespace orbulet {
namespace {

constexpr char kAboutFormat[] = "%s\r%s, v%d.%d  (%s)\r%s%s";
constexpr char kProductFamily[] = "Tessaline 1.7.4";
constexpr char kEffectName[] = "VQ Orbulet";
constexpr int kMajorVersion = 1;
constexpr int kMinorVersion = 9;
constexpr char kPlatform[] = "Wintel x64";
constexpr char kNoticeAndDescription[] =
    "Copyright 2026 VQ Orbulet developers.\r\rBlobby particle effect.";

// Room for the fixed text plus a full return_msg, so the host's sprintf can
// never overrun it.
constexpr int kAboutBufferSize = 1280;
// return_msg holds 256 bytes: 255 characters and the terminator.
constexpr int kMaxAboutLength = PF_MAX_RETURN_MSG_LEN - 1;

}  // namespace

PF_Err WriteAbout(PF_InData* in_data, PF_OutData* out_data) {
  const PF_ANSICallbacks& ansi = in_data->utils->ansi;
  char buffer[kAboutBufferSize];
  ansi.sprintf(buffer, kAboutFormat, kProductFamily, kEffectName,
               kMajorVersion, kMinorVersion, kPlatform, kNoticeAndDescription,
               out_data->return_msg);
  buffer[kMaxAboutLength] = '\0';
  ansi.sprintf(out_data->return_msg, "%s", buffer);
  return PF_Err_NONE;
}

}  // namespace orbulet
