// Whole-system fixture: the module (linked into the test binary) driven by the
// host core through MainEntry, with an example scene applied.
#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "host/render/effect_instance.h"
#include "host/scene/scene.h"
#include "module/effect/main_entry.h"

namespace orbulet_tests {

inline std::filesystem::path ExampleScene(const std::string& name) {
  return std::filesystem::path(ORBULET_SOURCE_DIR) / "examples" / (name + ".json");
}

// The module (linked in, so that it carries the test's sanitizers) opened as
// every program opens it, with an example scene applied and the calls'
// records kept. The scene is kept here because the session points into its
// composition.
struct SceneSession {
  explicit SceneSession(const std::string& scene_name)
      : effect(std::make_unique<host::EffectInstance>(&MainEntry, "MainEntry")),
        session(&effect->session()) {
    session->SetRecording(true);
    scene = std::make_unique<host::Scene>(
        host::LoadScene(ExampleScene(scene_name), effect->definitions()));
    effect->ApplyScene(*scene);
  }

  host::FrameResult Render(A_long frame, const host::RenderSettings& settings) const {
    return effect->RenderFrame(frame, settings);
  }

  std::unique_ptr<host::EffectInstance> effect;
  host::Session* session;
  std::unique_ptr<host::Scene> scene;
};

// Channels of pixel (x, y) with 1.0 as full intensity, alpha first.
inline std::array<float, 4> Channels(const host::OwnedWorld& world, A_long x, A_long y) {
  const PF_PixelFloat p = world.ReadAsFloat(x, y);
  return {p.alpha, p.red, p.green, p.blue};
}

// Number of pixels whose channels differ at all; worlds must match in size.
inline long DifferingPixels(const host::OwnedWorld& a, const host::OwnedWorld& b) {
  EXPECT_EQ(a.width(), b.width());
  EXPECT_EQ(a.height(), b.height());
  EXPECT_EQ(a.depth(), b.depth());
  long differing = 0;
  for (A_long y = 0; y < a.height(); ++y) {
    for (A_long x = 0; x < a.width(); ++x) {
      if (Channels(a, x, y) != Channels(b, x, y)) ++differing;
    }
  }
  return differing;
}

}  // namespace orbulet_tests
