// A program that links the host core and nothing else of the host side: it
// loads the module file as any host does and renders frames. It proves that
// an adapter (a filter plug-in, a test host on another platform) can host the
// module without image files, scene files or a thread library.
#include <gtest/gtest.h>

#include <memory>

#include "host/core/session/module_loader.h"
#include "host/core/session/session.h"
#include "host/core/pixels/parallel_for.h"

namespace {

struct Coverage {
  long opaque = 0;
  long transparent = 0;
};

Coverage CoverageOf(const host::OwnedWorld& frame) {
  Coverage coverage;
  for (A_long y = 0; y < frame.height(); ++y) {
    for (A_long x = 0; x < frame.width(); ++x) {
      const PF_Pixel8& pixel = frame.Pixel8(x, y);
      if (pixel.alpha == 255) ++coverage.opaque;
      if (pixel.alpha == 0) ++coverage.transparent;
    }
  }
  return coverage;
}

TEST(HostCoreOnly, LoadsTheModuleFileAndRendersBlobs) {
  auto module = std::make_shared<const host::LoadedModule>(ORBULET_MODULE_PATH);
  host::Session session(module);
  session.SetParallelFor(host::MakeParallelFor(2));
  ASSERT_EQ(session.GlobalSetup().error, PF_Err_NONE);
  ASSERT_EQ(session.ParamsSetup().error, PF_Err_NONE);

  host::OwnedWorld layer = host::OwnedWorld::Make(160, 90, host::Depth::k8);
  for (A_long y = 0; y < layer.height(); ++y) {
    for (A_long x = 0; x < layer.width(); ++x) {
      layer.Pixel8(x, y) = PF_Pixel{255, static_cast<A_u_char>(x), 128, static_cast<A_u_char>(y)};
    }
  }
  session.SetInputLayer(std::move(layer));

  // One second in, the default producer has filled the middle with blobs.
  host::RenderSettings settings;
  const A_long time = host::TimeOfFrame(30, settings.rate);
  const host::FrameResult smart = session.RenderFrame(time, settings);
  ASSERT_EQ(smart.error, PF_Err_NONE);
  const Coverage coverage = CoverageOf(smart.frame);
  EXPECT_GT(coverage.opaque, 100);
  EXPECT_GT(coverage.transparent, 100) << "outside the blobs stays transparent";
  EXPECT_EQ(smart.leaked_worlds, 0);

  settings.path = host::RenderPath::kPlain;
  const host::FrameResult plain = session.RenderFrame(time, settings);
  ASSERT_EQ(plain.error, PF_Err_NONE);
  long differing = 0;
  for (A_long y = 0; y < plain.frame.height(); ++y) {
    for (A_long x = 0; x < plain.frame.width(); ++x) {
      const PF_Pixel8& a = plain.frame.Pixel8(x, y);
      const PF_Pixel8& b = smart.frame.Pixel8(x, y);
      if (a.alpha != b.alpha || a.red != b.red || a.green != b.green || a.blue != b.blue) {
        ++differing;
      }
    }
  }
  EXPECT_EQ(differing, 0) << "the plain and the smart path draw the same frame";
}

}  // namespace
