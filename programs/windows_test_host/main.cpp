// The Windows test host: the host core alone, cross-built as a console
// program, loads the Windows module as a host does and records what it
// answers, so that the Linux tests can compare it with the Linux module:
//
//   orbulet_windows_test_host MODULE SCENE_DIR OUT_DIR
//
// It checks the module's property list resource against global set-up (and
// fails when they disagree), writes OUT_DIR/global.txt, pipl.txt,
// params.txt and about.txt, then renders every frame of every flat scene in
// SCENE_DIR at 8 bits, 16 bits and float, by the plain and the smart path,
// into OUT_DIR/NAME_FRAME_DEPTH_PATH.pam (.pfm for float). Rows run on the
// host core's own thread pool.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "programs/windows_test_host/flat_render.h"
#include "programs/windows_test_host/frame_file.h"
#include "programs/windows_test_host/module_resource.h"
#include "programs/windows_test_host/pipl_properties.h"
#include "programs/windows_test_host/render_names.h"
#include "programs/windows_test_host/setup_report.h"
#include "host/core/session/module_loader.h"
#include "host/core/session/session.h"
#include "host/flat_scene/flat_scene.h"

namespace {

namespace fs = std::filesystem;

void WriteText(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
  if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
}

std::vector<fs::path> FlatScenesIn(const fs::path& dir) {
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() == flat_scene::kSceneExtension) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  if (files.empty()) throw std::runtime_error("no " + std::string(flat_scene::kSceneExtension) + " scenes in " + dir.string());
  return files;
}

// Global set-up, the property list, parameter set-up and About; false when
// the property list disagrees with global set-up.
bool RecordSetUp(const std::shared_ptr<const host::LoadedModule>& module, const fs::path& out) {
  host::Session session(module);
  const host::CommandResult global = session.GlobalSetup();
  WriteText(out / "global.txt", test_host::GlobalSetupReport(global));

  const std::vector<test_host::PiplProperty> pipl =
      test_host::DecodePipl(test_host::ReadPiplResource(*module, test_host::kPiplResourceId));
  WriteText(out / "pipl.txt", test_host::DescribePipl(pipl));
  const std::vector<std::string> problems = test_host::CheckPiplAgainstGlobalSetup(pipl, global.out_data);
  for (const std::string& problem : problems) std::cerr << "property list: " << problem << "\n";

  const host::CommandResult params = session.ParamsSetup();
  WriteText(out / "params.txt", test_host::ParamsSetupReport(params, session.params().definitions()));
  WriteText(out / "about.txt", test_host::AboutReport(session.About()));
  std::cout << "set-up recorded; property list " << (problems.empty() ? "agrees" : "DISAGREES")
            << " with global set-up\n";
  // Which stamping copy the module takes, told by the same two facts it
  // reads, so that the log shows which copy made these frames.
  const char* choice = std::getenv("ORBULET_STAMPING");
  const bool avx2 = __builtin_cpu_supports("avx2");
  std::cout << "processor " << (avx2 ? "has" : "lacks") << " AVX2, ORBULET_STAMPING="
            << (choice ? choice : "(unset)") << ": stamping with the "
            << (avx2 && !(choice && std::string(choice) == "baseline") ? "AVX2" : "baseline") << " copy\n";
  return problems.empty();
}

// Every frame of the scene at every depth by both paths; false when the
// module returned an error for any.
bool RenderScene(const std::shared_ptr<const host::LoadedModule>& module, const fs::path& file,
                 const fs::path& out) {
  std::unique_ptr<test_host::FlatSceneRender> scene;
  try {
    scene = std::make_unique<test_host::FlatSceneRender>(module, file);
  } catch (const flat_scene::FlatSceneError&) {
    throw;  // an unreadable scene ends the run
  } catch (const std::runtime_error& error) {
    std::cerr << file.string() << ": " << error.what() << "\n";
    return false;
  }

  bool ok = true;
  const std::string name = file.stem().string();
  for (const A_long frame : scene->scene().frames) {
    for (const host::Depth depth : test_host::kRenderDepths) {
      for (const host::RenderPath path : test_host::kRenderPaths) {
        const auto start = std::chrono::steady_clock::now();
        const host::FrameResult result = scene->Render(frame, depth, path);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        const std::string base = test_host::RenderName(name, frame, depth, path);
        if (result.error != PF_Err_NONE) {
          std::cerr << base << ": the module returned error " << result.error << "\n";
          ok = false;
          continue;
        }
        if (result.leaked_worlds != 0) {
          std::cerr << base << ": the module left " << result.leaked_worlds << " worlds undisposed\n";
          ok = false;
        }
        const fs::path written = test_host::WriteFrame(out / base, result.frame);
        char timing[32];
        std::snprintf(timing, sizeof timing, " (%.1f ms)", ms);
        std::cout << written.filename().string() << timing << "\n";
      }
    }
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: orbulet_windows_test_host MODULE SCENE_DIR OUT_DIR\n";
    return 2;
  }
  try {
    const fs::path out = argv[3];
    fs::create_directories(out);
    const auto module = std::make_shared<const host::LoadedModule>(argv[1]);
    bool ok = RecordSetUp(module, out);
    for (const fs::path& scene : FlatScenesIn(argv[2])) ok = RenderScene(module, scene, out) && ok;
    return ok ? 0 : 1;
  } catch (const std::exception& error) {
    std::cerr << "orbulet_windows_test_host: " << error.what() << "\n";
    return 1;
  }
}
