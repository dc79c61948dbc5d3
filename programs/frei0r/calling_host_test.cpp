#include "programs/frei0r/calling_host.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

namespace orbulet_frei0r {
namespace {

constexpr unsigned Version(unsigned major, unsigned minor, unsigned micro) {
  return major << 16 | minor << 8 | micro;
}

// The real hosts' libraries, loaded as they are in a host process: the
// filter knows each by the library its call comes from. They stay loaded,
// as in a host: what their start-up allocates is theirs to keep, and the
// leak checker of the asan run finds it through their data only while they
// are mapped.
TEST(CallingHostTest, TheHostsAreKnownByTheirLibraries) {
  struct Case {
    const char* library;
    const char* symbol;  // any function of the library: the "return address"
    HostKind kind;
  };
  const Case cases[] = {
      {"libavfilter.so.8", "avfilter_version", HostKind::kFfmpeg},
      {"/usr/lib/x86_64-linux-gnu/mlt-7/libmltfrei0r.so", "mlt_register", HostKind::kMlt},
  };
  for (const Case& c : cases) {
    void* library = dlopen(c.library, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    ASSERT_NE(library, nullptr) << c.library << ": " << dlerror();
    const void* code = dlsym(library, c.symbol);
    ASSERT_NE(code, nullptr) << c.symbol;
    const CallingHost host = IdentifyCaller(code);
    EXPECT_EQ(host.kind, c.kind) << c.library;
    EXPECT_NE(host.library.find(c.library[0] == '/' ? c.library : "libavfilter"),
              std::string::npos)
        << host.library;
    if (c.kind == HostKind::kFfmpeg) {
      using VersionFunction = unsigned (*)();
      EXPECT_EQ(host.avfilter_version,
                reinterpret_cast<VersionFunction>(dlsym(library, "avfilter_version"))());
    }
    dlclose(library);
  }
  // This test program is no host the filter knows.
  EXPECT_EQ(IdentifyCaller(reinterpret_cast<const void*>(&IdentifyCaller)).kind,
            HostKind::kUnknown);
  EXPECT_EQ(IdentifyCaller(nullptr).kind, HostKind::kUnknown);
}

TEST(CallingHostTest, TimeUnitsAndRowLayoutsFollowTheHost) {
  struct Case {
    CallingHost host;
    A_long width;
    TimeUnit unit;
    std::optional<A_long> stride;
  };
  const CallingHost ffmpeg51{HostKind::kFfmpeg, Version(8, 44, 100), "libavfilter.so.8"};
  const CallingHost ffmpeg_untried{HostKind::kFfmpeg, Version(10, 4, 100), "libavfilter.so.10"};
  const CallingHost mlt{HostKind::kMlt, 0, "libmltfrei0r.so"};
  const CallingHost gstreamer{HostKind::kGstreamer, 0, "libgstfrei0r.so"};
  const CallingHost unknown{};
  const Case cases[] = {
      // ffmpeg 5.1 aligns rows to 16 pixels, whatever the width.
      {ffmpeg51, 3, TimeUnit::kMilliseconds, 16},
      {ffmpeg51, 17, TimeUnit::kMilliseconds, 32},
      {ffmpeg51, 426, TimeUnit::kMilliseconds, 432},
      {ffmpeg51, 854, TimeUnit::kMilliseconds, 864},
      {ffmpeg51, 1080, TimeUnit::kMilliseconds, 1088},
      {ffmpeg51, 1920, TimeUnit::kMilliseconds, 1920},
      {ffmpeg51, 4097, TimeUnit::kMilliseconds, 4112},
      // An ffmpeg never tried: only rows no allocation pads.
      {ffmpeg_untried, 1920, TimeUnit::kMilliseconds, 1920},
      {ffmpeg_untried, 400, TimeUnit::kMilliseconds, 400},
      {ffmpeg_untried, 854, TimeUnit::kMilliseconds, std::nullopt},
      // Every other host: frei0r's seconds and rows.
      {mlt, 854, TimeUnit::kSeconds, 854},
      {gstreamer, 31, TimeUnit::kSeconds, 31},
      {unknown, 31, TimeUnit::kSeconds, 31},
  };
  for (const Case& c : cases) {
    const std::string what = HostName(c.host) + " at width " + std::to_string(c.width);
    EXPECT_EQ(HostTimeUnit(c.host), c.unit) << what;
    const RowLayout layout = RowLayoutOf(c.host, c.width);
    EXPECT_EQ(layout.stride, c.stride) << what;
    // Where the layout is unknown, the message gives the workaround.
    EXPECT_EQ(layout.why.empty(), c.stride.has_value()) << what;
    if (!c.stride) {
      EXPECT_NE(layout.why.find("pad=ceil(iw/16)*16"), std::string::npos) << layout.why;
      EXPECT_NE(layout.why.find("crop=" + std::to_string(c.width)), std::string::npos)
          << layout.why;
    }
  }
}

}  // namespace
}  // namespace orbulet_frei0r
