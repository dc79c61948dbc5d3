#include "programs/frei0r/calling_host.h"

#include <dlfcn.h>

#include <string_view>

namespace orbulet_frei0r {
namespace {

constexpr unsigned Version(unsigned major, unsigned minor, unsigned micro) {
  return major << 16 | minor << 8 | micro;
}

// ffmpeg 5.1 (libavfilter 8.44): the filter's output frames come from a
// pool that aligns the width to 16 pixels, and an input of another row
// length is copied into a frame of the same pool, so both rows are
// FFALIGN(width, 16) pixels apart. Earlier and later libraries allocate
// differently, and not every one was tried.
constexpr unsigned kPaddedRowsFrom = Version(8, 44, 0);
constexpr unsigned kPaddedRowsBefore = Version(9, 0, 0);
constexpr A_long kPaddedRowPixels = 16;

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

std::string VersionText(unsigned version) {
  return std::to_string(version >> 16) + "." + std::to_string(version >> 8 & 0xFF) + "." +
         std::to_string(version & 0xFF);
}

}  // namespace

CallingHost IdentifyCaller(const void* code_address) {
  CallingHost host;
  Dl_info info{};
  if (code_address == nullptr || dladdr(code_address, &info) == 0) {
    return host;
  }
  host.library = info.dli_fname != nullptr ? info.dli_fname : "";
  // The calling object itself, not the first of its name in the process: a
  // statically linked ffmpeg is the program, with avfilter_version inside.
  void* object = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
  if (object != nullptr) {
    using VersionFunction = unsigned (*)();
    const auto avfilter_version =
        reinterpret_cast<VersionFunction>(dlsym(object, "avfilter_version"));
    dlclose(object);
    if (avfilter_version != nullptr) {
      host.kind = HostKind::kFfmpeg;
      host.avfilter_version = avfilter_version();
      return host;
    }
  }
  // A view into host.library itself (std::string::substr would be a temporary).
  const std::string_view file = std::string_view(host.library).substr(host.library.rfind('/') + 1);
  if (Contains(file, "libmltfrei0r")) {
    host.kind = HostKind::kMlt;
  } else if (Contains(file, "libgstfrei0r")) {
    host.kind = HostKind::kGstreamer;
  }
  return host;
}

TimeUnit HostTimeUnit(const CallingHost& host) {
  return host.kind == HostKind::kFfmpeg ? TimeUnit::kMilliseconds : TimeUnit::kSeconds;
}

RowLayout RowLayoutOf(const CallingHost& host, A_long width) {
  if (host.kind != HostKind::kFfmpeg) {
    return {width, {}};
  }
  if (host.avfilter_version >= kPaddedRowsFrom && host.avfilter_version < kPaddedRowsBefore) {
    return {(width + kPaddedRowPixels - 1) / kPaddedRowPixels * kPaddedRowPixels, {}};
  }
  // Rows of a multiple of 64 bytes are padded by no allocation ffmpeg has.
  if (width % kPaddedRowPixels == 0) {
    return {width, {}};
  }
  return {std::nullopt,
          HostName(host) + " was not tried at widths that are not a multiple of 16 pixels, and "
          "frei0r does not say how it lays out the rows of a " + std::to_string(width) +
          " pixel wide frame: the frames pass through unchanged. Pad the frame to a multiple "
          "of 16 before the filter and crop it after it: -vf \"format=rgba,pad=ceil(iw/16)*16:"
          "ih:0:0:black@0,frei0r=orbulet,crop=" + std::to_string(width) + ":ih:0:0\""};
}

std::string HostName(const CallingHost& host) {
  switch (host.kind) {
    case HostKind::kFfmpeg:
      return "ffmpeg's filter library " + VersionText(host.avfilter_version) + " (" +
             host.library + ")";
    case HostKind::kMlt: return "MLT (" + host.library + ")";
    case HostKind::kGstreamer: return "GStreamer (" + host.library + ")";
    case HostKind::kUnknown: break;
  }
  return host.library.empty() ? "an unknown host" : "an unknown host (" + host.library + ")";
}

}  // namespace orbulet_frei0r
