// orbulet: loads the effect module into the standalone host and lets a person
// read its About text and parameters, render scene files and see the state
// of the light controls.
#include <CLI/CLI.hpp>

#include <exception>
#include <iostream>

#include "about_command.h"
#include "controls_command.h"
#include "module_path.h"
#include "params_command.h"
#include "render_command.h"
#include "standalone/tbb_runner/tbb_parallel_for.h"

int main(int argc, char** argv) {
  CLI::App app{"orbulet - drive the VQ Orbulet effect module from the command line"};
  app.require_subcommand(1);
  std::string module_path = cli::DefaultModulePath().string();
  app.add_option("--module", module_path,
                 "Effect module to load (default: the module built beside this program)")
      ->capture_default_str();

  CLI::App* about = app.add_subcommand("about", "Print the module's About text");

  bool params_json = false;
  CLI::App* params = app.add_subcommand("params", "Print the module's parameter set");
  params->add_flag("--json", params_json, "One JSON object per parameter instead of a table");

  cli::RenderOptions render_options;
  render_options.make_runner = &standalone::MakeTbbParallelFor;
  CLI::App* render = app.add_subcommand(
      "render", "Render frames of a scene file to images (8/16-bit PNG, float EXR)");
  render->add_option("scene", render_options.scene, "Scene file (JSON)")
      ->required()
      ->check(CLI::ExistingFile);
  render->add_option("--frames", render_options.frames,
                     "Frames to render: A-B (inclusive) or a single frame A")
      ->required();
  render->add_option("--out", render_options.out,
                     "Output file pattern: the frame number as a run of '#' (one digit each) "
                     "or as %04d, e.g. out/frame_####.png; .png for 8/16-bit, .exr for float")
      ->required();
  render->add_option("--dump-field", render_options.dump_field,
                     "Also write each frame's field buffer, one float channel (.exr or .pfm), "
                     "same pattern rules as --out");
  render->add_option("--path", render_options.path,
                     "Render path: smart (pre-render + smart render) or plain")
      ->check(CLI::IsMember({"smart", "plain"}))
      ->capture_default_str();
  render->add_option("--region", render_options.region,
                     "Region of interest x0,y0,x1,y1 in layer pixels (right/bottom exclusive), "
                     "smart path only");
  render->add_option("--threads", render_options.threads,
                     "Threads for the pixel iteration (0: all hardware threads)")
      ->check(CLI::NonNegativeNumber)
      ->capture_default_str();

  std::string controls_scene;
  CLI::App* controls = app.add_subcommand(
      "controls", "Show which light controls are active or greyed for a scene, and whether "
                  "frames depend on the composition's lights");
  controls->add_option("scene", controls_scene, "Scene file (JSON)")
      ->required()
      ->check(CLI::ExistingFile);

  CLI11_PARSE(app, argc, argv);

  try {
    if (*about) return cli::RunAbout(module_path, std::cout);
    if (*params) return cli::RunParams(module_path, params_json, std::cout);
    if (*render) return cli::RunRender(module_path, render_options, std::cout, std::cerr);
    if (*controls) return cli::RunControls(module_path, controls_scene, std::cout, std::cerr);
  } catch (const std::exception& error) {
    std::cerr << "orbulet: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
