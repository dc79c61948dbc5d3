// The built filter as hosts load it: dlopen by path, the frei0r functions
// looked up by name.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "programs/frei0r/frei0r_api.h"
#include "programs/frei0r/module_locator.h"
#include "programs/frei0r/testing/filter_testing.h"
#include "programs/frei0r/testing/loaded_filter.h"

namespace orbulet_frei0r {
namespace {

// Runs nm on the file and returns one name per line of its output. Error output is read as well,
// so a failing nm yields odd names that break the comparison instead of passing unnoticed. The
// path stands in single quotes and so must not contain one.
std::vector<std::string> DefinedDynamicSymbols(const std::string& path) {
  const std::string command = "nm -D --defined-only '" + path + "' 2>&1";
  // The pipe is closed with pclose on every way out. If popen fails the pointer is null, the loop
  // is skipped and the list stays empty.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::vector<std::string> symbols;
  char line[1024];
  while (pipe && std::fgets(line, sizeof line, pipe.get()) != nullptr) {
    std::istringstream fields(line);
    std::string address, type, name;
    fields >> address >> type >> name;
    // A line normally reads address, type, name. Without an address the fields move up by one and
    // the name ends up in type. A symbol version is cut off at the first '@'; without one the
    // whole name is kept.
    symbols.push_back(name.empty() ? type : name.substr(0, name.find('@')));
  }
  return symbols;
}

TEST(Frei0rEntryPointsTest, OnlyTheFrei0rFunctionsAreExported) {
  std::vector<std::string> ours;
  for (const std::string& symbol : DefinedDynamicSymbols(ORBULET_FREI0R_FILTER_PATH)) {
    // The toolchain may add these names by itself; they are not part of the filter's interface.
    if (symbol != "_init" && symbol != "_fini" && symbol != "_edata" && symbol != "_end" &&
        symbol != "__bss_start") {
      ours.push_back(symbol);
    }
  }
  // Sorting makes the result independent of nm's order, so the expected names below must stay in
  // alphabetical order.
  std::sort(ours.begin(), ours.end());
  EXPECT_EQ(ours, (std::vector<std::string>{
                      "f0r_construct", "f0r_deinit", "f0r_destruct", "f0r_get_param_info",
                      "f0r_get_param_value", "f0r_get_plugin_info", "f0r_init",
                      "f0r_set_param_value", "f0r_update", "f0r_update2"}));
}

TEST(Frei0rEntryPointsTest, AHostSeesTheFilterAndItsControls) {
  const testing::LoadedFilter filter(ORBULET_FREI0R_FILTER_PATH);
  ASSERT_TRUE(filter.loaded()) << dlerror();
  ASSERT_EQ(filter.Get<decltype(f0r_init)>("f0r_init")(), 1);
  f0r_plugin_info_t info{};
  filter.Get<decltype(f0r_get_plugin_info)>("f0r_get_plugin_info")(&info);
  EXPECT_STREQ(info.name, "Orbulet");
  EXPECT_EQ(info.plugin_type, F0R_PLUGIN_TYPE_FILTER);
  EXPECT_EQ(info.color_model, F0R_COLOR_MODEL_RGBA8888);
  EXPECT_EQ(info.frei0r_version, FREI0R_MAJOR_VERSION);
  // Without its module the filter reports 0 parameters, so this also shows that the built filter
  // found one.
  EXPECT_EQ(info.num_params, static_cast<int>(testing::TestCatalog()->controls.size()));
  const auto param_info = filter.Get<decltype(f0r_get_param_info)>("f0r_get_param_info");
  f0r_param_info_t time_unit{};
  // Parameters are addressed by position; the rendering test below also relies on the time unit
  // being number 1.
  param_info(&time_unit, 1);
  EXPECT_STREQ(time_unit.name, "Time Unit");
  EXPECT_EQ(time_unit.type, F0R_PARAM_STRING);
  // Asking beyond the list gives a harmless record, not a crash.
  f0r_param_info_t beyond{};
  // Valid numbers end at num_params - 1, so this is the first one past the end.
  param_info(&beyond, info.num_params);
  EXPECT_NE(beyond.name, nullptr);
  filter.Get<decltype(f0r_deinit)>("f0r_deinit")();
}

// ffmpeg rebuilds its instance when the frame size changes; MLT calls
// f0r_deinit before destructing its instances. Both must keep working (and,
// under AddressSanitizer, leak nothing).
TEST(Frei0rEntryPointsTest, InstancesRebuiltForNewSizesRenderTheirFrames) {
  const testing::LoadedFilter filter(ORBULET_FREI0R_FILTER_PATH);
  ASSERT_TRUE(filter.loaded()) << dlerror();
  const auto construct = filter.Get<decltype(f0r_construct)>("f0r_construct");
  const auto destruct = filter.Get<decltype(f0r_destruct)>("f0r_destruct");
  const auto set_param = filter.Get<decltype(f0r_set_param_value)>("f0r_set_param_value");
  const auto update = filter.Get<decltype(f0r_update)>("f0r_update");
  ASSERT_EQ(filter.Get<decltype(f0r_init)>("f0r_init")(), 1);
  // A frame without pixels must be refused with null, not with an exception passing into the host.
  EXPECT_EQ(construct(0, 0), nullptr);

  // Each size gets an instance of its own from the same loaded library, which shares one catalog
  // between them.
  for (const auto& [width, height] : std::vector<std::pair<A_long, A_long>>{{64, 36}, {80, 45}}) {
    f0r_instance_t instance = construct(static_cast<unsigned>(width), static_cast<unsigned>(height));
    ASSERT_NE(instance, nullptr);
    const char* vortex = "Vortex";
    set_param(instance, &vortex, 13);  // frei0r strings arrive as char**
    // This test is no host the filter knows, so its times are frei0r's
    // seconds unless told.
    const char* milliseconds = "ms";
    set_param(instance, &milliseconds, 1);
    const std::vector<std::uint32_t> frame = testing::TestFrame(width, height);
    std::vector<std::uint32_t> out(frame.size());
    // Only in the second round, and between construct and update: the instance must still render
    // and be destructed after it, while the first round covers the plain order.
    if (width == 80) filter.Get<decltype(f0r_deinit)>("f0r_deinit")();
    update(instance, testing::FfmpegMilliseconds(20, 30), frame.data(), out.data());
    // The pixels must match exactly. The reference makes the same choice as the "Vortex" text
    // above, but by value 5 at number 11: the two interfaces number their parameters differently.
    EXPECT_EQ(out, testing::HostRender(frame, width, height, 20, {}, [](host::ParamStore& s) {
                s.SetValue(11, 5.0);
              }))
        << width << "x" << height;
    destruct(instance);
  }
}

// A copy of the filter far from any module still loads and passes frames
// through, saying once where it looked.
TEST(Frei0rEntryPointsTest, AFilterWithoutItsModulePassesFramesThroughAndSaysWhere) {
  // The filter also looks in the install folders. With a module there the copy would render
  // instead of passing frames through, so the test is skipped.
  for (const std::filesystem::path& installed : ModuleCandidates("/nowhere/orbulet.so")) {
    if (std::filesystem::exists(installed)) {
      GTEST_SKIP() << "an installed module (" << installed << ") would be found";
    }
  }
  const std::filesystem::path folder =
      std::filesystem::path(::testing::TempDir()) / "frei0r-copied-filter";
  std::filesystem::create_directories(folder);
  const std::filesystem::path copy = folder / "orbulet.so";
  // An earlier run may have left its copy in the folder; without this option copy_file would then
  // throw.
  std::filesystem::copy_file(ORBULET_FREI0R_FILTER_PATH, copy,
                             std::filesystem::copy_options::overwrite_existing);
  // The copy is a different file, so it is loaded as a library of its own and searches for its
  // module afresh, even if the original has already been loaded in this process.
  void* filter = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(filter, nullptr) << dlerror();
  const auto get = [&](const char* name) { return dlsym(filter, name); };
  ::testing::internal::CaptureStderr();
  // Must succeed without a module too, or a host would drop the filter.
  EXPECT_EQ(reinterpret_cast<decltype(f0r_init)*>(get("f0r_init"))(), 1);
  f0r_instance_t instance =
      reinterpret_cast<decltype(f0r_construct)*>(get("f0r_construct"))(40, 30);
  ASSERT_NE(instance, nullptr);
  const std::vector<std::uint32_t> frame = testing::TestFrame(40, 30);
  // Several frames, so that a message repeated for each of them would show up below.
  for (int n = 0; n < 3; ++n) {
    // Starts out as zeros, so equality proves that the frame was really copied.
    std::vector<std::uint32_t> out(frame.size(), 0);
    reinterpret_cast<decltype(f0r_update)*>(get("f0r_update"))(instance, n / 30.0, frame.data(),
                                                               out.data());
    EXPECT_EQ(out, frame) << "frame " << n;
  }
  // Has to come before dlclose, since the code that deletes the instance lives in the library.
  reinterpret_cast<decltype(f0r_destruct)*>(get("f0r_destruct"))(instance);
  const std::string said = ::testing::internal::GetCapturedStderr();
  dlclose(filter);
  // The path directly follows "looked for ", so the folder beside the filter must be the first
  // place tried. It is expected in resolved form, as the temporary folder may be reached through a
  // link.
  EXPECT_NE(said.find("looked for " +
                      (std::filesystem::canonical(folder) / "VQOrbulet.so").string()),
            std::string::npos)
      << said;
  // The first and last match are the same when the words occur once, but also when they are
  // absent, so the next check is needed as well.
  EXPECT_EQ(said.find("pass through"), said.rfind("pass through")) << said;  // said once
  EXPECT_NE(said.find("pass through"), std::string::npos) << said;
}

}  // namespace
}  // namespace orbulet_frei0r
