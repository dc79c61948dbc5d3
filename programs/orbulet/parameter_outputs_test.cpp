// What the front ends print about the real module's parameters, byte for
// byte: `params --json`, `params`, `scene --template` and the panel's
// catalogue. Stored projects, scripts and editors read these forms, so a
// change to how any front end maps the parameter facts must show up here.
// A mismatch writes the actual output beside the test's temporary folder
// and names it, to compare with the stored file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "host/render/effect_instance.h"
#include "programs/orbulet/params_command.h"
#include "programs/orbulet/preview/control_catalog.h"
#include "programs/orbulet/scene_command.h"

namespace cli {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct OutputCase {
  const char* stored;  // file under testdata/parameter_outputs/
  std::function<std::string()> produce;
};

TEST(ParameterOutputs, EveryFrontEndPrintsTheStoredBytes) {
  const std::string module = ORBULET_MODULE_PATH;
  const auto printed = [](const std::function<int(std::ostream&)>& run) {
    std::ostringstream out;
    EXPECT_EQ(run(out), 0);
    return out.str();
  };
  const OutputCase cases[] = {
      {"params.json", [&] { return printed([&](std::ostream& o) { return RunParams(module, true, o); }); }},
      {"params.txt", [&] { return printed([&](std::ostream& o) { return RunParams(module, false, o); }); }},
      {"template_1920x1080.json",
       [&] {
         return printed([&](std::ostream& o) { return RunSceneTemplate(module, "1920x1080", o); });
       }},
      {"panel_catalog.json",
       [&] {
         host::EffectInstance host(module);
         return preview::DescribeControls(host.definitions()).dump(2) + "\n";
       }},
  };
  const fs::path stored_dir =
      fs::path(ORBULET_SOURCE_DIR) / "programs/orbulet/testdata/parameter_outputs";
  for (const OutputCase& c : cases) {
    SCOPED_TRACE(c.stored);
    const std::string actual = c.produce();
    const std::string expected = ReadFile(stored_dir / c.stored);
    if (actual != expected) {
      const fs::path written = fs::temp_directory_path() / (std::string("actual_") + c.stored);
      std::ofstream(written, std::ios::binary) << actual;
      ADD_FAILURE() << "differs from " << (stored_dir / c.stored) << "; the output is in "
                    << written;
    }
  }
}

}  // namespace
}  // namespace cli
