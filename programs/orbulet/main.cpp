// orbulet: loads the effect module into the host side and lets a person
// read its About text and parameters, render scene files and see the state
// of the light controls. With no subcommand it renders the built-in demo.
#include <CLI/CLI.hpp>

#include <exception>
#include <filesystem>
#include <new>
#include <iostream>

#include "programs/orbulet/about_command.h"
#include "programs/orbulet/check_command.h"
#include "programs/orbulet/controls_command.h"
#include "programs/orbulet/demo_command.h"
#include "programs/orbulet/farm_command.h"
#include "programs/orbulet/exit_status.h"
#include "programs/orbulet/flat_command.h"
#include "programs/orbulet/module_path.h"
#include "programs/orbulet/params_command.h"
#include "programs/orbulet/panel_command.h"
#include "programs/orbulet/preview/preview_command.h"
#include "programs/orbulet/render_command.h"
#include "programs/orbulet/scene_command.h"
#include "host/core/pixels/usable_cores.h"
#include "programs/orbulet/standard_streams.h"
#include "programs/orbulet/usage_error.h"
#include "programs/orbulet/version_command.h"

namespace {

// Far beyond any machine's hardware threads (--threads, --jobs); more only
// exhaust the thread library. A range check also keeps CLI11 from printing
// the double's whole range in its message.
constexpr int kMaxThreads = 1024;

// --set and --size, shared by the commands that read a scene.
void AddSceneEdits(CLI::App* command, host::SceneEdits& edits) {
  // Parsing writes straight into the caller's `edits`, which therefore has to outlive app.parse();
  // main keeps it inside the options struct of the command. The strings are stored as typed, with
  // no check here on NAME or VALUE.
  command->add_option("--set", edits.sets,
                      "Override a parameter or setting, NAME=VALUE: \"Birth Rate=3\", "
                      "\"Animation=Vortex\", render.depth=16, fps=25 (repeatable)");
  // Taken as text too, so a malformed WIDTHxHEIGHT is not a parse error at this point.
  command->add_option("--size", edits.size,
                      "WIDTHxHEIGHT of a solid or transparent layer; the scene's points scale "
                      "with it");
}

}  // namespace

// Works in three steps: declare the options, each bound to a local variable; parse, which fills
// those locals; then run the one chosen command with them. The locals must stay alive until the
// parse is over, so they are declared at function level and not in helper scopes. The exit status
// is whatever the chosen Run function returns, or one picked in the catch blocks.
int main(int argc, char** argv) {
  // Has to come before anything opens a file. POSIX gives a new file the lowest free descriptor,
  // so if stdout were closed at start, the next file opened could become descriptor 1 and receive
  // the printed text.
  cli::OpenClosedStandardStreams();
  CLI::App app{"orbulet - drive the VQ Orbulet effect module from the command line.\n"
               "Without a command it renders the built-in demo (orbulet demo)."};
  // Zero is allowed because a bare run means the demo. CLI11 copies the subcommand maximum and the
  // fallthrough setting into a subcommand when it is added, so both are set before the first
  // add_subcommand.
  app.require_subcommand(0, 1);
  // Options of the program, such as --module, also after the subcommand.
  app.fallthrough();
  // Worked out before parsing, so that capture_default_str can show the real path in the help;
  // --module then overwrites it.
  std::string module_path = cli::DefaultModulePath().string();
  app.add_option("--module", module_path,
                 "Effect module to load (default: the module beside this program, or the "
                 "installed one in " ORBULET_MODULE_DIR_FROM_BIN "/)")
      ->capture_default_str();
  // Just a flag that is looked at after parsing, so the module path is final by then, wherever
  // --module stands on the line.
  bool version = false;
  app.add_flag("--version", version, "Print the program's version and the module's, then exit");

  std::string demo_folder = cli::kDemoFolder;
  CLI::App* demo = app.add_subcommand(
      "demo", "Render the built-in demo (no files needed): PNG frames, a contact sheet and, "
              "with ffmpeg, an MP4");
  demo->add_option("--out", demo_folder, "Folder for the demo's files")->capture_default_str();

  // Stays empty when --size is not given, which lets RunSceneTemplate tell "no size" from a size.
  std::optional<std::string> template_size;
  CLI::App* scene_command =
      app.add_subcommand("scene", "Print a scene with every parameter at its default");
  bool print_template = false;
  // Being required, it makes a bare `orbulet scene` a parse error, so the dispatch below can act
  // on the subcommand alone.
  scene_command->add_flag("--template", print_template, "Print the template scene")->required();
  scene_command->add_option("--size", template_size, "WIDTHxHEIGHT of the template's layer");

  cli::CheckOptions check_options;
  CLI::App* check = app.add_subcommand(
      "check", "Check a scene file and list every problem at once, with its key; with "
               "--frames, whether each frame can render");
  // Unlike render's scene, this has no ExistingFile check: a missing file gets as far as RunCheck
  // instead of ending as a parse error.
  check->add_option("scene", check_options.scene, "Scene file (JSON)")->required();
  check->add_option("--frames", check_options.frames,
                    "Check these frames' inputs (sequence pictures, video length) and list them");
  check->add_option("--out", check_options.out,
                    "With --frames: also check each frame's output file (format, folder)");
  // The same helper serves render, so a scene can be checked with exactly the --set and --size it
  // will be rendered with.
  AddSceneEdits(check, check_options.edits);

  CLI::App* about = app.add_subcommand("about", "Print the module's About text");

  bool params_json = false;
  CLI::App* params = app.add_subcommand("params", "Print the module's parameter set");
  params->add_flag("--json", params_json, "One JSON object per parameter instead of a table");

  cli::RenderOptions render_options;
  CLI::App* render = app.add_subcommand(
      "render", "Render frames of a scene file to images (PNG 8/16, TIFF 8/16/float, "
                "EXR half/float)");
  // ExistingFile rejects a missing scene during the parse, before RunRender is called.
  render->add_option("scene", render_options.scene, "Scene file (JSON)")
      ->required()
      ->check(CLI::ExistingFile);
  // Kept as text; parsing checks only that it is there. By the forms listed, "1, 5, 10-20:2" names
  // frames 1, 5, 10, 12, 14, 16, 18 and 20.
  render->add_option("--frames", render_options.frames,
                     "Frames to render: A, A-B (inclusive, counting down when B < A), every "
                     "S-th of them as A-BxS or A-B:S, or such parts joined by commas "
                     "(\"1, 5, 10-20:2\")")
      ->required();
  render->add_option("--out", render_options.out,
                     "Output file pattern: the frame number as a run of '#' (one digit each) "
                     "or as %04d, e.g. out/frame_####.png; .png or .tif for 8/16-bit, "
                     ".tif or .exr for float, .exr for any depth")
      ->required();
  // PositiveNumber turns away 0 and negative sizes, which could not cut a list. With --frames 1-10
  // and a chunk size of 4, chunk 0 is frames 1 to 4 and chunk 1 is frames 5 to 8.
  render->add_option("--chunk-size", render_options.chunk_size,
                     "With --chunk: cut the frame list into chunks of this many frames")
      ->check(CLI::PositiveNumber);
  render->add_option("--chunk", render_options.chunk,
                     "Render only this chunk of the list (from 0), e.g. an array scheduler's "
                     "task index");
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
  // 0 means automatic and passes through unchanged. A number above the usable cores is accepted by
  // this check and lowered after the parse.
  render->add_option("--threads", render_options.threads,
                     "Threads for the pixel iteration (0: every core this process may use, or each "
                     "frame's own worker when --jobs fills them)")
      ->check(CLI::Range(0, kMaxThreads))
      ->capture_default_str();
  // Bounded by this range alone; main does not lower it to the core count as it does --threads.
  render->add_option("--jobs", render_options.jobs,
                     "Frames rendered at once (0: one per core this process may use, which "
                     "taskset or a container's CPU set narrows)")
      ->check(CLI::Range(0, kMaxThreads))
      ->capture_default_str();
  render->add_flag("--quiet", render_options.quiet, "No progress and no per-file lines");
  // No capture_default_str here, since the default depends on where the output goes and has to be
  // told in words.
  render->add_option("--progress", render_options.progress,
                     "How progress shows: bar, lines, or json (one JSON object a line: the "
                     "total, each frame's file and timings, a summary; see the README) "
                     "(default: the bar on a terminal, lines elsewhere)")
      ->check(CLI::IsMember({"bar", "lines", "json"}));
  render->add_flag("--skip-existing", render_options.skip_existing,
                   "Skip the frames whose files exist and decode whole (a rerun resumes)");
  render->add_option("--alpha", render_options.alpha,
                     "Alpha of the files: straight or premultiplied (default: the format's "
                     "convention, PNG and TIFF straight, EXR premultiplied)")
      ->check(CLI::IsMember({"straight", "premultiplied"}));
  render->add_option("--colorspace", render_options.colorspace,
                     "Float files (float renders, any .exr): convert from the layer's encoding "
                     "into this colour space and tag them with it (default: EXR linear, float "
                     "TIFF the layer's encoding)");
  // One option serves three formats, so which words are valid depends on the output file's type. A
  // check on this option alone cannot know that, hence no IsMember.
  render->add_option("--compression", render_options.compression,
                     "PNG: fast (default) or a zlib level 0-9, rows unfiltered; EXR: none, rle, zip, zips "
                     "(default) or piz; TIFF: none, lzw, zip (default) or packbits");
  render->add_flag("--half", render_options.half, "EXR: write 16-bit half floats");
  render->add_option("--over", render_options.over,
                     "Composite onto #RRGGBB or onto the input layer (input) for previews");
  render->add_option("--contact-sheet", render_options.contact_sheet,
                     "Also write the frames as numbered tiles on one 8-bit image");
  render->add_option("--video", render_options.video,
                     "Also encode the frames into a video through ffmpeg: .mp4 (H.264), .mov "
                     "(ProRes 4444 with alpha), .webm (VP9 with alpha) or .mkv (lossless FFV1 "
                     "with alpha)");
  // A closed list, so a misspelt codec fails in the parse and not after frames have been rendered.
  render->add_option("--video-codec", render_options.video_codec,
                     "The --video codec instead of the extension's: h264, prores4444, vp9 or "
                     "ffv1; every stream is tagged BT.709 primaries, sRGB transfer")
      ->check(CLI::IsMember({"h264", "prores4444", "vp9", "ffv1"}));
  AddSceneEdits(render, render_options.edits);

  std::string controls_scene;
  CLI::App* controls = app.add_subcommand(
      "controls", "Show which light controls are active or greyed for a scene, and whether "
                  "frames depend on the composition's lights");
  controls->add_option("scene", controls_scene, "Scene file (JSON)")
      ->required()
      ->check(CLI::ExistingFile);

  cli::FarmSlurmOptions slurm_options;
  CLI::App* farm = app.add_subcommand("farm", "Render on a cluster through its scheduler");
  // `orbulet farm` alone is a parse error, so the dispatch needs to test only the inner command.
  farm->require_subcommand(1);
  CLI::App* slurm = farm->add_subcommand(
      "slurm", "Write the batch script of a Slurm array that renders the frames in chunks, "
               "or submit it");
  slurm->add_option("scene", slurm_options.scene, "Scene file (JSON)")
      ->required()
      ->check(CLI::ExistingFile);
  // Positionals fill in the order they are declared, so the scene must be declared first to get
  // the first word. The -- is needed because without it a word such as --set would be read as an
  // option of slurm, which has none by that name.
  slurm->add_option("render-options", slurm_options.render_options,
                    "Further options for every task's render, after --: -- --set fps=25");
  slurm->add_option("--frames", slurm_options.frames, "Frames to render (as for render)")
      ->required();
  slurm->add_option("--chunk-size", slurm_options.chunk_size, "Frames per task")
      ->required()
      ->check(CLI::PositiveNumber);
  slurm->add_option("--out", slurm_options.out, "Output file pattern (as for render)")->required();
  slurm->add_option("--logs", slurm_options.logs,
                    "Folder for the tasks' logs (default: logs/ beside the frames)");
  // Starts at 1, not 0 as render's --threads does: "automatic" has no meaning in a request for
  // CPUs.
  slurm->add_option("--cpus-per-task", slurm_options.cpus_per_task, "CPUs of each task")
      ->check(CLI::Range(1, kMaxThreads));
  slurm->add_option("--partition", slurm_options.partition, "Partition to run in");
  slurm->add_flag("--submit", slurm_options.submit,
                  "Submit with sbatch and print the job id instead of printing the script");

  cli::FlatOptions flat_options;
  CLI::App* flat = app.add_subcommand(
      "flat", "Write a scene in the flat form that the Windows test host reads");
  flat->add_option("scene", flat_options.scene, "Scene file (JSON)")
      ->required()
      ->check(CLI::ExistingFile);
  flat->add_option("--frames", flat_options.frames,
                   "Frames to write, as render's --frames reads them")
      ->required();
  flat->add_option("--out", flat_options.out, "Folder for NAME.flat and NAME.layer")->required();

  preview::PreviewOptions preview_options;
  CLI::App* preview_app = app.add_subcommand(
      "preview", "Serve a live effect-controls panel for a scene to a browser, on 127.0.0.1");
  // The panel writes to this file as well as reading it, so the path names a file that may change.
  preview_app->add_option("scene", preview_options.scene, "Scene file (JSON), saved back by the panel")
      ->required()
      ->check(CLI::ExistingFile);
  preview_app->add_option("--out-dir", preview_options.out_dir,
                      "Folder for the panel's range renders (frame_####.png, .exr for float)")
      ->capture_default_str();

  // CLI11 hands a footer down only at the moment a subcommand is added. All of them exist by now,
  // so the loop below has to set it on each.
  app.footer(cli::kExitStatusTable);
  // With an empty filter, get_subcommands returns all declared subcommands, whereas the call
  // without arguments further down returns those found on the command line.
  for (CLI::App* command : app.get_subcommands({})) {
    command->footer(cli::kExitStatusTable);
    // Two levels are enough: the deepest command is `farm slurm`.
    for (CLI::App* inner : command->get_subcommands({})) inner->footer(cli::kExitStatusTable);
  }

  try {
    // Has its own try because ParseError also derives from std::exception and would otherwise be
    // reported as a failure of the command.
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // CLI11 throws for --help as well, so a plain request for help also leaves through here.
    return cli::ReportParseError(app, error, std::cout, std::cerr);
  }
  // Wins over any subcommand: `orbulet --version about` prints the versions and stops. It comes
  // after the parse, so a bad command line is still reported first.
  if (version) return cli::RunVersion(module_path, std::cout, std::cerr);

  // More threads than the CPU set holds gain nothing but hand-offs.
  const int cores = host::UsableCores();
  // With 8 usable cores, --threads 32 warns and goes on with 8. A value of 0 is never above the
  // core count, so automatic stays automatic.
  if (render_options.threads > cores) {
    // Goes to stderr because stdout may carry the JSON lines of --progress json, which a program
    // reads.
    std::cerr << "warning: --threads " << render_options.threads << ": this process may use "
              << cores << (cores == 1 ? " core" : " cores") << "; using " << cores << "\n";
    render_options.threads = cores;
  }

  try {
    // An App converts to true when it was found on the command line. An empty list is the bare
    // run, which shares the demo's path and its default folder.
    if (app.get_subcommands().empty() || *demo) {
      return cli::RunDemo(module_path, demo_folder, std::cout, std::cerr);
    }
    if (*scene_command) return cli::RunSceneTemplate(module_path, template_size, std::cout);
    if (*check) return cli::RunCheck(module_path, check_options, std::cout, std::cerr);
    if (*about) return cli::RunAbout(module_path, std::cout);
    if (*params) return cli::RunParams(module_path, params_json, std::cout);
    if (*render) return cli::RunRender(module_path, render_options, std::cout, std::cerr);
    if (*preview_app) return cli::RunPanel(module_path, preview_options, std::cout, std::cerr);
    if (*controls) return cli::RunControls(module_path, controls_scene, std::cout, std::cerr);
    // Tests the inner command, since `farm` itself does nothing.
    if (*slurm) {
      // Takes the executable's own path instead of argv[0], which may be relative or just a name
      // found through PATH. This form of read_symlink throws on failure, so the catch below
      // reports it; DefaultModulePath uses the error_code form and falls back.
      slurm_options.program = std::filesystem::read_symlink("/proc/self/exe").string();
      return cli::RunFarmSlurm(module_path, slurm_options, std::cout, std::cerr);
    }
    if (*flat) return cli::RunFlat(module_path, flat_options, std::cout, std::cerr);
  } catch (const std::bad_alloc&) {
    // This handler must stay above the one for std::exception, from which bad_alloc derives;
    // otherwise lack of memory would get the general message and not the retry status.
    std::cerr << "orbulet: out of memory before the first frame; nothing was written (use a "
                 "smaller layer or fewer --jobs, or raise the memory limit)\n";
    return cli::kExitRetry;
  } catch (const std::exception& error) {
    // Last stop for errors the commands let through, such as RunPanel's when its shared object
    // cannot be loaded. ExitStatusOf turns the exception into the status.
    std::cerr << "orbulet: " << error.what() << "\n";
    return cli::ExitStatusOf(error);
  }
  return cli::kExitOk;
}
