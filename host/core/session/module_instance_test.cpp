// Opening a module as every host does: the one error type for each way
// opening fails, and renders of a caller's layer.
#include "host/core/session/module_instance.h"

#include <gtest/gtest.h>

#include <string>

#include "host/core/composition/composition.h"
#include "host/core/session/world_fill.h"

namespace host {
namespace {

// Entries that answer one set-up command with an error and every other
// command with success.
template <PF_Cmd kFailing>
PF_Err FailsOn(PF_Cmd cmd, PF_InData*, PF_OutData*, PF_ParamDef*[], PF_LayerDef*, void*) {
  return cmd == kFailing ? PF_Err_INTERNAL_STRUCT_DAMAGED : PF_Err_NONE;
}

TEST(ModuleInstance, EveryFailureToOpenIsARenderErrorSayingWhy) {
  struct Case {
    const char* what;
    PF_EntryFunc entry;
    const char* says;
  };
  const Case cases[] = {
      {"global set-up", &FailsOn<PF_Cmd_GLOBAL_SETUP>,
       "module probe failed global set-up with error 512"},
      {"parameter set-up", &FailsOn<PF_Cmd_PARAMS_SETUP>,
       "module probe failed parameter set-up with error 512"},
  };
  for (const Case& c : cases) {
    try {
      ModuleInstance instance(c.entry, "probe");
      ADD_FAILURE() << c.what << ": opened";
    } catch (const RenderError& error) {
      EXPECT_EQ(error.what(), std::string(c.says)) << c.what;
      EXPECT_EQ(error.cause(), RenderError::Cause::kFault) << c.what;
    }
  }
  // A module file that cannot be loaded may load on another machine.
  try {
    ModuleInstance instance("no/such/module.so");
    ADD_FAILURE() << "a missing file opened";
  } catch (const RenderError& error) {
    EXPECT_NE(std::string(error.what()).find("no/such/module.so"), std::string::npos)
        << error.what();
    EXPECT_EQ(error.cause(), RenderError::Cause::kResources);
  }
}

TEST(ModuleInstance, CheckFrameTellsAFaultFromMemoryRunningOut) {
  FrameResult rendered;
  EXPECT_NO_THROW(CheckFrame(rendered, 3));
  struct Case {
    PF_Err error;
    RenderError::Cause cause;
  };
  for (const Case c : {Case{PF_Err_OUT_OF_MEMORY, RenderError::Cause::kResources},
                       Case{PF_Err_INTERNAL_STRUCT_DAMAGED, RenderError::Cause::kFault}}) {
    FrameResult refused;
    refused.error = c.error;
    try {
      CheckFrame(refused, 7);
      ADD_FAILURE() << "error " << c.error << " passed";
    } catch (const RenderError& error) {
      EXPECT_EQ(error.what(), "frame 7: the module returned error " + std::to_string(c.error));
      EXPECT_EQ(error.cause(), c.cause);
    }
  }
}

// The real module: each render takes the layer it is given, at its size,
// and the same layer gives the same frame in another instance.
TEST(ModuleInstance, RendersTheLayerItIsGiven) {
  const auto layer = [](PF_Pixel color) {
    OwnedWorld world = OwnedWorld::Make(48, 32, Depth::k8);
    FillArea(*world.world(), {0, 0, 48, 32}, color);
    return world;
  };
  Composition composition;
  ModuleInstance first(ORBULET_MODULE_PATH);
  first.session().SetComposition(&composition, 0);
  ModuleInstance second(first.module());
  second.session().SetComposition(&composition, 0);
  EXPECT_GT(first.definitions().size(), 0);
  EXPECT_EQ(second.definitions().size(), first.definitions().size());

  RenderSettings settings;
  const A_long time = TimeOfFrame(20, settings.rate);
  const FrameResult red = first.RenderLayer(layer({255, 255, 0, 0}), time, settings);
  const FrameResult blue = first.RenderLayer(layer({255, 0, 0, 255}), time, settings);
  const FrameResult blue_again = second.RenderLayer(layer({255, 0, 0, 255}), time, settings);
  for (const FrameResult* result : {&red, &blue, &blue_again}) {
    ASSERT_NO_THROW(CheckFrame(*result, 20));
    EXPECT_EQ(result->frame.width(), 48);
    EXPECT_EQ(result->frame.height(), 32);
  }
  const auto same = [](const OwnedWorld& a, const OwnedWorld& b) {
    for (A_long y = 0; y < a.height(); ++y) {
      for (A_long x = 0; x < a.width(); ++x) {
        const PF_Pixel8 &p = a.Pixel8(x, y), &q = b.Pixel8(x, y);
        if (p.alpha != q.alpha || p.red != q.red || p.green != q.green || p.blue != q.blue) {
          return false;
        }
      }
    }
    return true;
  };
  EXPECT_FALSE(same(red.frame, blue.frame));
  EXPECT_TRUE(same(blue.frame, blue_again.frame));
}

}  // namespace
}  // namespace host
