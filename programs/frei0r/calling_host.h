// Which program calls the filter, and what follows from it.
//
// frei0r leaves two things to each host that the filter needs to know: the
// unit of the frame times (frei0r's header says seconds; ffmpeg's frei0r
// filter passes milliseconds) and the layout of the frame rows (frei0r says
// width x 4 bytes; ffmpeg 5.1 hands rows padded to 16 pixels). The filter
// asks the loader which library the calling code belongs to: ffmpeg's
// filter library exports avfilter_version, MLT's and GStreamer's frei0r
// modules are known by their file names.
#pragma once

#include <optional>
#include <string>

#include "programs/frei0r/control_values.h"

namespace orbulet_frei0r {

enum class HostKind { kUnknown, kFfmpeg, kMlt, kGstreamer };

struct CallingHost {
  HostKind kind = HostKind::kUnknown;
  // avfilter_version() of the calling ffmpeg: major << 16 | minor << 8 | micro.
  unsigned avfilter_version = 0;
  std::string library;  // the calling code's file, for messages
};

// The host whose code contains `code_address` (a return address into it).
CallingHost IdentifyCaller(const void* code_address);

// The unit the host's frame times are in: milliseconds for ffmpeg, seconds
// (frei0r's own unit) for every other host.
TimeUnit HostTimeUnit(const CallingHost& host);

// How the host lays out the rows of a frame `width` pixels wide: the
// distance between row starts, in pixels, or nothing where the filter cannot
// know it (with `why`, which says what to do instead).
struct RowLayout {
  std::optional<A_long> stride;
  std::string why;
};
RowLayout RowLayoutOf(const CallingHost& host, A_long width);

// "ffmpeg's filter library 8.44.100 (/usr/lib/.../libavfilter.so.8)" and the like.
std::string HostName(const CallingHost& host);

}  // namespace orbulet_frei0r
