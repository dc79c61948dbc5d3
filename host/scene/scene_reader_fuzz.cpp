// libFuzzer target: scene documents read as `orbulet render` and `orbulet
// check` read them, with the module's own parameters. A refusal is the
// expected outcome for most inputs; anything else that escapes (another
// exception, a sanitizer report, a crash) is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>

#include "host/core/session/module_loader.h"
#include "host/core/session/session.h"
#include "host/scene/scene.h"
#include "host/scene/scene_check.h"
#include "host/scene/scene_document.h"

namespace {

using nlohmann::json;

// Layers stay small so that the fuzzer explores the reader, not the
// allocator; the size limits themselves are unit-tested.
constexpr double kMaxFuzzPixels = 64.0 * 64.0;

const host::ParamDefinitions& Definitions() {
  static const host::ParamDefinitions definitions = [] {
    const char* path = std::getenv("ORBULET_MODULE");
    auto module = std::make_shared<const host::LoadedModule>(
        path != nullptr ? path : ORBULET_FUZZ_MODULE);
    host::Session session(module);
    if (session.GlobalSetup().error != PF_Err_NONE || session.ParamsSetup().error != PF_Err_NONE) {
      std::abort();
    }
    return session.params().definitions();
  }();
  return definitions;
}

bool SmallEnough(const json& document) {
  if (!document.is_object()) return true;
  // Image files are left out: reading them is OpenImageIO's work.
  if (document.contains("input") && document["input"].is_string()) return false;
  const auto side = [&](const char* name) {
    const auto found = document.find(name);
    return found != document.end() && found->is_number() ? found->get<double>() : 1.0;
  };
  return side("width") * side("height") <= kMaxFuzzPixels;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Definitions();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  json document;
  try {
    document = host::ReadSceneDocument(text);
  } catch (const host::SceneError&) {
    return 0;
  }
  if (!SmallEnough(document)) return 0;
  const std::filesystem::path nowhere = "/nonexistent";
  try {
    host::ParseScene(document, nowhere, Definitions());
  } catch (const host::SceneError&) {
  }
  host::CheckSceneDocument(document, nowhere, Definitions());
  return 0;
}
