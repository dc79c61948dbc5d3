// What the Windows module answered and drew under Wine (the Windows test
// host's files) against the Linux module, driven here through the same host
// core from the original scene files. Set-up answers must be identical.
// Frames must be identical, or, where the two C runtimes' maths functions
// (behind the host's sin, cos, sqrt and pow callbacks) differ in a last bit,
// within one code value per channel; every comparison reports the largest
// difference and how many pixels differ. Both stamping copies of the
// Windows module are compared, so they also agree with each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "programs/windows_test_host/frame_file.h"
#include "programs/windows_test_host/render_names.h"
#include "programs/windows_test_host/setup_report.h"
#include "host/core/session/module_loader.h"
#include "host/core/session/session.h"
#include "host/render/effect_instance.h"
#include "host/scene/scene.h"

namespace {

namespace fs = std::filesystem;
using host::Depth;
using host::RenderPath;

const char* const kStampingCopies[] = {"avx2", "baseline"};

struct SceneFrame {
  std::string scene;
  A_long frame;
};

void PrintTo(const SceneFrame& s, std::ostream* out) { *out << s.scene << " frame " << s.frame; }

// ORBULET_WINDOWS_SCENES: "name:frame,name:frame..." as the build exported
// them.
std::vector<SceneFrame> ExportedScenes() {
  std::vector<SceneFrame> scenes;
  std::istringstream list(ORBULET_WINDOWS_SCENES);
  std::string entry;
  while (std::getline(list, entry, ',')) {
    const std::size_t colon = entry.find(':');
    scenes.push_back({entry.substr(0, colon), std::stoi(entry.substr(colon + 1))});
  }
  return scenes;
}

std::shared_ptr<const host::LoadedModule> LinuxModule() {
  return std::make_shared<const host::LoadedModule>(ORBULET_MODULE_PATH);
}

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  EXPECT_TRUE(in) << "missing " << file;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

fs::path CopyDir(const std::string& copy) { return fs::path(ORBULET_WINDOWS_FRAMES) / copy; }

TEST(WindowsFrames, SetUpAnswersAreTheLinuxModules) {
  host::Session session(LinuxModule());
  const std::string global = test_host::GlobalSetupReport(session.GlobalSetup());
  const host::CommandResult setup = session.ParamsSetup();
  const std::string params = test_host::ParamsSetupReport(setup, session.params().definitions());
  const std::string about = test_host::AboutReport(session.About());
  for (const char* copy : kStampingCopies) {
    SCOPED_TRACE(copy);
    EXPECT_EQ(ReadText(CopyDir(copy) / "global.txt"), global);
    EXPECT_EQ(ReadText(CopyDir(copy) / "params.txt"), params);
    EXPECT_EQ(ReadText(CopyDir(copy) / "about.txt"), about);
    // The test host fails its run when the list disagrees with global set-up;
    // here only that it read one with the entry point.
    EXPECT_NE(ReadText(CopyDir(copy) / "pipl.txt").find("8BIM 8664 MainEntry"), std::string::npos);
  }
}

// Channel values in code values of the depth: 0..255, 0..32768, and for
// float one 16-bit code value (1/32768) as the unit.
std::array<double, 4> CodeValues(const host::OwnedWorld& world, A_long x, A_long y) {
  switch (world.depth()) {
    case Depth::k8: {
      const PF_Pixel8& p = world.Pixel8(x, y);
      return {double(p.alpha), double(p.red), double(p.green), double(p.blue)};
    }
    case Depth::k16: {
      const PF_Pixel16& p = world.Pixel16(x, y);
      return {double(p.alpha), double(p.red), double(p.green), double(p.blue)};
    }
    case Depth::kFloat: break;
  }
  const PF_PixelFloat& p = world.PixelFloat(x, y);
  return {p.alpha * 32768.0, p.red * 32768.0, p.green * 32768.0, p.blue * 32768.0};
}

struct Comparison {
  double largest = 0;  // code values
  long differing = 0;  // pixels with any channel not bit-identical
  long covered = 0;    // pixels of the Linux frame with some alpha
};

Comparison Compare(const host::OwnedWorld& linux_frame, const host::OwnedWorld& windows_frame) {
  Comparison result;
  for (A_long y = 0; y < linux_frame.height(); ++y) {
    for (A_long x = 0; x < linux_frame.width(); ++x) {
      const std::array<double, 4> a = CodeValues(linux_frame, x, y);
      const std::array<double, 4> b = CodeValues(windows_frame, x, y);
      bool differs = false;
      for (int c = 0; c < 4; ++c) {
        // NaN against anything is the largest difference there is.
        const double d = a[c] == b[c] ? 0.0 : std::isnan(a[c] - b[c]) ? INFINITY : std::fabs(a[c] - b[c]);
        differs = differs || d != 0;
        result.largest = std::max(result.largest, d);
      }
      if (differs) ++result.differing;
      if (a[0] > 0) ++result.covered;
    }
  }
  return result;
}

class WindowsFrameTest : public ::testing::TestWithParam<SceneFrame> {};

TEST_P(WindowsFrameTest, EveryDepthAndPathMatchesLinux) {
  const SceneFrame& c = GetParam();
  host::EffectInstance effect(ORBULET_MODULE_PATH);
  const host::Scene scene = host::LoadScene(
      fs::path(ORBULET_SOURCE_DIR) / "examples" / (c.scene + ".json"), effect.definitions());
  effect.ApplyScene(scene);

  for (const Depth depth : test_host::kRenderDepths) {
    for (const RenderPath path : test_host::kRenderPaths) {
      const std::string name = test_host::RenderName(c.scene, c.frame, depth, path);
      host::RenderSettings settings = scene.render;
      settings.depth = depth;
      settings.path = path;
      const host::FrameResult linux_result = effect.RenderFrame(c.frame, settings);
      ASSERT_EQ(linux_result.error, PF_Err_NONE) << name;
      const long pixels = long{linux_result.frame.width()} * linux_result.frame.height();
      for (const char* copy : kStampingCopies) {
        SCOPED_TRACE(std::string(copy) + " " + name);
        const host::OwnedWorld windows_frame = test_host::ReadFrame(CopyDir(copy) / name, depth);
        ASSERT_EQ(windows_frame.width(), linux_result.frame.width());
        ASSERT_EQ(windows_frame.height(), linux_result.frame.height());
        const Comparison result = Compare(linux_result.frame, windows_frame);
        std::printf("%-36s %-8s largest difference %g code values, %ld of %ld pixels differ\n",
                    name.c_str(), copy, result.largest, result.differing, pixels);
        EXPECT_GT(result.covered, pixels / 100) << "too few blobs to tell";
        EXPECT_LE(result.largest, 1.0);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, WindowsFrameTest, ::testing::ValuesIn(ExportedScenes()),
                         [](const ::testing::TestParamInfo<SceneFrame>& info) { return info.param.scene; });

}  // namespace
