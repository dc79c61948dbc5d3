/*
 * Takes a render from its option strings to an exit status. RunRender parses the frame list and
 * file patterns, loads the module and the scene, fills a host::RenderPlan with settings, sinks and
 * frames, fits it to memory and hands it to host::RenderFrames. The helpers before it turn an
 * unusable option into a CommandError whose message names the trouble. The order counts: checks on
 * text alone come first, then those that need the scene, then the image library and the threads,
 * so a refusal comes before any frame is written. The plan points at the local scene and calls
 * back into the local displays, which therefore have to live until the frame loop returns.
 */
#include "programs/orbulet/render_command.h"

#include <algorithm>
#include <climits>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "host/core/pixels/parallel_for.h"
#include "host/core/pixels/usable_cores.h"
#include "host/image_io/frame_pattern.h"
#include "host/image_io/image_file.h"
#include "host/render/effect_instance.h"
#include "host/render/file_sinks.h"
#include "host/render/frame_loop.h"
#include "host/core/session/render_error.h"
#include "host/render/memory_budget.h"
#include "host/scene/scene.h"
#include "programs/orbulet/command_error.h"
#include "programs/orbulet/frame_chunks.h"
#include "programs/orbulet/existing_frames.h"
#include "programs/orbulet/exit_status.h"
#include "programs/orbulet/frame_list.h"
#include "programs/orbulet/interrupt_signals.h"
#include "programs/orbulet/json_progress.h"
#include "programs/orbulet/progress_display.h"

namespace cli {
namespace {

namespace fs = std::filesystem;
using host::Depth;
using host::FramePattern;
using host::ImageFormat;

// ".png, .tif or .tiff"
std::string ChoiceText(const std::string& list) {
  // Cuts at the last separator: ".png, .tif, .tiff" has it at index 10, so ".png, .tif" and
  // ".tiff" are joined by " or ". A list of one entry has no separator and comes back unchanged.
  const std::size_t last = list.rfind(", ");
  return last == std::string::npos ? list : list.substr(0, last) + " or " + list.substr(last + 2);
}

// Formats the pattern for one frame just to have an extension to look up; the extension is taken
// to be the same for the other frames. The result refers to the format that FormatOfPath points
// at, not to anything local, and RunRender uses it until it returns.
const ImageFormat& FrameFormat(const FramePattern& pattern, int frame, Depth depth) {
  const fs::path file = pattern.Format(frame);
  const ImageFormat* format = host::FormatOfPath(file);
  if (format == nullptr || !format->HoldsFrames(depth)) {
    throw CommandError("--out " + file.string() + ": a render of render.depth " +
                       std::to_string(host::BitDepthOf(depth)) + " is written as " +
                       ChoiceText(host::FrameExtensionsText(depth)));
  }
  return *format;
}

// Unlike FrameFormat this takes no depth: whether a format can hold fields is asked without regard
// to the render's depth.
void CheckFieldFormat(const FramePattern& pattern, int frame) {
  const fs::path file = pattern.Format(frame);
  const ImageFormat* format = host::FormatOfPath(file);
  if (format == nullptr || !format->holds_fields) {
    throw CommandError("--dump-field " + file.string() + ": fields are written as " +
                       ChoiceText(host::FieldExtensionsText()));
  }
}

// The whole list is parsed before a chunk is cut from it, so a chunk counts positions in the list,
// not frame numbers.
std::vector<int> ParseFrames(const RenderOptions& options) {
  std::vector<int> frames;
  try {
    frames = FrameList::Parse(options.frames).frames();
  } catch (const std::invalid_argument& error) {
    throw CommandError(std::string("--frames: ") + error.what());
  }
  // The two differ when exactly one is given, and the message names that one. Past this point a
  // set `chunk` means that `chunk_size` is set too, which the dereference below relies on.
  if (options.chunk_size.has_value() != options.chunk.has_value()) {
    throw CommandError(options.chunk ? "--chunk: needs --chunk-size, the frames per chunk"
                                     : "--chunk-size: needs --chunk, the chunk to render (from 0)");
  }
  if (!options.chunk) return frames;
  try {
    return FramesOfChunk(frames, *options.chunk_size, *options.chunk);
  } catch (const std::invalid_argument& error) {
    throw CommandError(error.what());
  }
}

// The option's name is passed in because --out and --dump-field share this parser and the message
// has to say which of them was wrong.
FramePattern ParsePattern(const std::string& option, const std::string& text) {
  try {
    return FramePattern::Parse(text);
  } catch (const std::invalid_argument& error) {
    throw CommandError(option + ": " + error.what());
  }
}

// A frame starts at frame x step in the rate's units, which the interface
// holds in 32 bits.
void CheckFrameTimes(const std::vector<int>& frames, const host::FrameRate& rate) {
  // The list may run in any order ("27,26,25"), so the largest frame is searched for rather than
  // taken from the end. The list must not be empty, since the iterator is dereferenced at once.
  const int last = *std::max_element(frames.begin(), frames.end());
  // Widened before the multiplication, which would overflow an int in just the case being looked
  // for. The division in the message rounds down to the last frame that still fits: with a step of
  // 1001 that is 2147483647 / 1001 = 2145338.
  if (static_cast<long long>(last) * rate.step > INT_MAX) {
    throw CommandError("--frames: frame " + std::to_string(last) + " starts at time " +
                       std::to_string(static_cast<long long>(last) * rate.step) +
                       ", beyond the host's largest time " + std::to_string(INT_MAX) +
                       "; the last frame at this rate is " + std::to_string(INT_MAX / rate.step));
  }
}

// Starts from what the scene and format give and lets each option that is set replace one field,
// after checking that the format can take it. The conversion into `convert_to` is merely recorded
// here; CheckColorConversion tries it later.
host::FrameFileOptions FileOptions(const RenderOptions& options, const ImageFormat& format,
                                         const host::Scene& scene, Depth depth) {
  // The command's options change what every program writes.
  host::FrameFileOptions file = host::SceneFileOptions(format, scene);
  if (options.alpha) {
    if (*options.alpha != "straight" && *options.alpha != "premultiplied") {
      throw CommandError("--alpha " + *options.alpha + ": expected straight or premultiplied");
    }
    file.alpha = *options.alpha == "straight" ? host::AlphaMode::kStraight
                                              : host::AlphaMode::kPremultiplied;
    // Asked just for an explicit --alpha. PNG, for example, holds straight alpha, so
    // "premultiplied" is refused here instead of being converted silently.
    if (!format.AllowsAlpha(file.alpha)) {
      throw CommandError("--alpha " + *options.alpha + ": " + std::string(format.name) +
                         " files hold " + std::string(AlphaModeName(format.default_alpha)) +
                         " alpha only");
    }
  }
  if (options.compression) {
    // What a valid value looks like depends on the format: "piz" is refused for PNG, which takes a
    // zlib level from 0 to 9.
    if (!format.accepts_compression(*options.compression)) {
      throw CommandError("--compression " + *options.compression + ": " + std::string(format.name) +
                         " files take " + std::string(format.compression_choices));
    }
    file.compression = *options.compression;
  }
  if (options.half && !format.holds_half) {
    throw CommandError("--half: " + std::string(format.name) + " files hold no half floats");
  }
  // Assigned whether or not --half was given; the check above ensures that true reaches only a
  // format that holds half floats.
  file.half = options.half;
  // Float files: float renders, and every render written to EXR.
  const bool float_file = depth == Depth::kFloat || format.type == host::ImageFileType::kExr;
  if (options.colorspace) {
    // An .exr counts as a float file even when the render is 8-bit, so --colorspace is accepted
    // there and refused for an 8-bit PNG.
    if (!float_file) {
      throw CommandError("--colorspace: only float files (render.depth 32, or any .exr) are "
                         "converted; 8- and 16-bit PNG and TIFF files keep the layer's encoding");
    }
    file.convert_to = *options.colorspace;
  }
  return file;
}

// Float files (float renders, and every render written to EXR) are
// converted through the image library's colour management. Checked once the
// render is known to fit in memory: the library's first use maps it and
// starts its threads, which a process short of memory cannot survive.
void CheckColorConversion(const host::FrameFileOptions& file, const ImageFormat& format,
                          Depth depth) {
  // Integer PNG and TIFF files keep the layer's encoding, so they return before this check makes
  // any use of the colour library.
  if (depth != Depth::kFloat && format.type != host::ImageFileType::kExr) return;
  try {
    // Tried even without --colorspace, because an .exr is converted to linear light by default and
    // that conversion can fail as well.
    host::CheckColorConversion(file.colorspace, host::FileColorspace(file));
  } catch (const host::ImageFileError& error) {
    throw CommandError(std::string("--colorspace: ") + error.what());
  }
}

// The sheet is 8-bit whatever the render's depth, so its extension is checked against k8 and not
// against the plan's depth.
void CheckContactSheet(const std::string& file) {
  const ImageFormat* format = host::FormatOfPath(file);
  if (format == nullptr || !format->HoldsFrames(Depth::k8)) {
    throw CommandError("--contact-sheet " + file + ": the sheet is an 8-bit image, written as " +
                       ChoiceText(host::FrameExtensionsText(Depth::k8)));
  }
}

// "3-7,9,12" (as --frames takes it): runs of consecutive frames in the
// given order joined.
std::string FramesText(const std::vector<int>& frames) {
  // For 3,4,5,6,7,9,12 the first run ends at index 4 and gives "3-7", then 9 and 12 stand alone.
  // Only steps of +1 are joined, so 3,2,1 stays "3,2,1" and the order survives. An empty list
  // gives an empty string.
  std::string text;
  for (std::size_t i = 0; i < frames.size();) {
    std::size_t last = i;
    while (last + 1 < frames.size() && frames[last + 1] == frames[last] + 1) ++last;
    if (!text.empty()) text += ",";
    text += std::to_string(frames[i]);
    if (last > i) text += "-" + std::to_string(frames[last]);
    i = last + 1;
  }
  return text;
}

}  // namespace

// One bad part empties the list, so every malformed text ends at the same count check below. The
// numbers stay long long until they have been compared with the layer's size.
PF_LRect ParseRegion(const std::string& text, A_long layer_width, A_long layer_height) {
  std::vector<long long> values;
  std::istringstream stream(text);
  std::string part;
  while (std::getline(stream, part, ',')) {
    std::size_t used = 0;
    try {
      values.push_back(std::stoll(part, &used));
    } catch (const std::exception&) {
      used = 0;
    }
    // std::stoll stops at the first character it can't use and reports how many it read: "12px"
    // gives 2 of 4 and is refused. An empty part or a number out of range throws and arrives here
    // as 0.
    if (used == 0 || used != part.size()) {
      values.clear();
      break;
    }
  }
  // std::getline yields no empty part after a final comma, so "0,0,8,8," would pass as four values
  // without the second test. That test runs only when there are four values, so the text is not
  // empty there.
  if (values.size() != 4 || text.back() == ',') {
    throw CommandError("--region " + text + ": expected x0,y0,x1,y1 in whole layer pixels");
  }
  // The right and bottom edges are exclusive, so they may equal the layer's size: "0,0,48,36" is
  // the whole of a 48 x 36 layer. Empty and reversed regions are refused.
  if (values[0] < 0 || values[1] < 0 || values[2] > layer_width || values[3] > layer_height ||
      values[0] >= values[2] || values[1] >= values[3]) {
    throw CommandError(
        "--region " + text + ": expected 0 <= x0 < x1 <= " + std::to_string(layer_width) +
        " and 0 <= y0 < y1 <= " + std::to_string(layer_height) + " (right and bottom exclusive)");
  }
  // Narrowing loses nothing here, since each value now lies between 0 and a layer size that is
  // itself an A_long.
  return {static_cast<A_long>(values[0]), static_cast<A_long>(values[1]),
          static_cast<A_long>(values[2]), static_cast<A_long>(values[3])};
}

// Failures leave in two ways. What is refused during setup is thrown, for the caller to print and
// turn into a status; what goes wrong once the frame loop runs is written to `err` and returned as
// the status.
int RunRender(const std::string& module_path, const RenderOptions& options, std::ostream& out,
              std::ostream& err) {
  const std::vector<int> frames = ParseFrames(options);
  const FramePattern out_pattern = ParsePattern("--out", options.out);
  std::optional<FramePattern> field_pattern;
  if (options.dump_field) {
    field_pattern = ParsePattern("--dump-field", *options.dump_field);
    // Compares the two names of the first frame as text, with "." and ".." resolved but without
    // asking the file system, so "o/../o/f_1.exr" and "o/f_1.exr" count as the same file.
    if (fs::path(field_pattern->Format(frames.front())).lexically_normal() ==
        fs::path(out_pattern.Format(frames.front())).lexically_normal()) {
      throw CommandError("--dump-field " + *options.dump_field +
                         ": names the same files as --out; the field would replace the frame");
    }
    CheckFieldFormat(*field_pattern, frames.front());
  }
  if (options.path != "smart" && options.path != "plain") {
    throw CommandError("--path " + options.path + ": expected smart or plain");
  }
  if (options.region && options.path != "smart") {
    throw CommandError("--region: only the smart path renders a region; drop --path plain");
  }
  if (options.jobs < 0) {
    throw CommandError("--jobs " + std::to_string(options.jobs) +
                       ": expected 1 or more (0: one per core this process may use)");
  }
  std::optional<host::BackgroundChoice> over;
  if (options.over) {
    try {
      over = host::ParseBackground(*options.over);
    } catch (const std::invalid_argument& error) {
      throw CommandError("--over " + *options.over + ": " + error.what());
    }
  }

  // The module is loaded before the scene because the scene's parameters are read against the
  // module's definitions. Being declared first, the host is also destroyed after the scene and the
  // plan.
  host::EffectInstance host(module_path);
  host::Scene scene = LoadScene(options.scene, host.definitions(), options.edits);
  for (const std::string& warning : scene.warnings) {
    err << "warning: " << warning << "\n";
  }
  host::RenderPlan plan;
  // A copy, so the path and region set below change this render and leave the scene as loaded. The
  // region had to wait until now because its limits are the layer's size.
  plan.settings = scene.render;
  plan.settings.path =
      options.path == "plain" ? host::RenderPath::kPlain : host::RenderPath::kSmart;
  if (options.region) {
    plan.settings.region = ParseRegion(*options.region, scene.layer.width(), scene.layer.height());
  }
  CheckFrameTimes(frames, plan.settings.rate);
  const Depth depth = plan.settings.depth;
  // The depth comes from the scene, so an extension that can't hold it is found out only after
  // loading.
  const ImageFormat& out_format = FrameFormat(out_pattern, frames.front(), depth);
  const host::FrameFileOptions file_options = FileOptions(options, out_format, scene, depth);
  plan.sinks.push_back(std::make_shared<host::FrameFilesSink>(
      out_pattern, out_format, file_options, field_pattern));
  if (options.contact_sheet) {
    CheckContactSheet(*options.contact_sheet);
    plan.sinks.push_back(std::make_shared<host::ContactSheetSink>(*options.contact_sheet));
  }
  if (options.video_codec && !options.video) {
    throw CommandError("--video-codec " + *options.video_codec + ": there is no --video to encode");
  }
  if (options.video) {
    try {
      plan.sinks.push_back(
          std::make_shared<host::VideoSink>(*options.video, options.video_codec.value_or("")));
    } catch (const std::invalid_argument& error) {
      // A refused codec and a refused file name arrive as the same exception. With --video-codec
      // given, the message is put under that option.
      throw CommandError(std::string(options.video_codec ? "--video-codec: " : "--video: ") +
                         error.what());
    }
  }

  if (options.skip_existing && (options.contact_sheet || options.video)) {
    throw CommandError(std::string("--skip-existing: ") +
                       (options.contact_sheet ? "--contact-sheet" : "--video") +
                       " needs every frame rendered; render them in a run of their own");
  }
  std::vector<std::pair<int, fs::path>> skipped;
  plan.frames.reserve(frames.size());
  // Each frame goes either into `skipped` or into the plan, both in list order. With --dump-field
  // the field file has to be whole too; if either is not, the frame is rendered again and both are
  // written.
  for (const int frame : frames) {
    const fs::path file = out_pattern.Format(frame);
    if (options.skip_existing && FileDecodesWhole(file) &&
        (!field_pattern || FileDecodesWhole(field_pattern->Format(frame)))) {
      skipped.emplace_back(frame, file);
    } else {
      plan.frames.push_back(frame);
    }
  }

  plan.module_path = module_path;
  // The plan holds a pointer, not a copy: `scene` has to stay in place until RenderFrames returns.
  plan.scene = &scene;
  plan.over = over;
  const int cores = host::UsableCores();
  // No more jobs than frames, and at most 256. With --jobs 0 on 8 cores, 3 frames get 3 jobs. The
  // inner clamp lifts an empty plan's limit to 1, since std::clamp needs an upper bound that is
  // not below the lower one.
  plan.jobs = std::clamp(options.jobs > 0 ? options.jobs : cores, 1,
                         static_cast<int>(std::clamp<std::size_t>(plan.frames.size(), 1, 256)));
  // Before any thread starts: besides the jobs, the rows' runners (at most
  // every core, or --threads), the progress display and the image
  // library's two pools of a thread per core.
  const int asked_jobs = plan.jobs;
  // With 8 cores and no --threads this counts 8 + 1 + 16 = 25 threads besides the jobs.
  const host::MemoryFit fit =
      host::FitPlanToMemory(plan, std::max(options.threads, cores) + 1 + 2 * cores);
  if (fit.jobs < asked_jobs) err << "warning: " << host::LoweredJobsText(fit, asked_jobs) << "\n";
  CheckColorConversion(file_options, out_format, depth);
  // When the frames in flight already fill the cores, spreading each
  // frame's rows over the shared pool only adds hand-offs (measured: the
  // same frames per second either way), so then the rows stay on each
  // frame's own worker unless --threads says otherwise.
  // "Every core" means those of this process's CPU set (a scheduler's task
  // gets a few of the machine's): a pool sized to the whole machine only
  // oversubscribes them.
  const int threads = options.threads > 0 ? options.threads : (plan.jobs >= cores ? 1 : cores);
  const bool json = options.progress == "json";
  // --quiet wins over "bar" and "lines", but JSON is chosen apart from this style and is written
  // even with --quiet. The stream is compared with std::cout because StdoutIsTerminal asks about
  // the process's own output, which says nothing about another stream.
  const ProgressStyle progress = options.quiet                ? ProgressStyle::kQuiet
                                 : options.progress == "bar"   ? ProgressStyle::kBar
                                 : options.progress == "lines" ? ProgressStyle::kLines
                                 : (options.progress.empty() && &out == &std::cout &&
                                    StdoutIsTerminal())
                                     ? ProgressStyle::kBar
                                     : ProgressStyle::kLines;
  // Every thread the render runs reports its own failure to start (the
  // rows' pool here, the progress display's below, the jobs' in the frame
  // loop), before any frame, so no trial pool is started first.
  try {
    // On 8 cores, 3 jobs share a runner of 8 threads, while 8 jobs get a runner of 1 unless
    // --threads asks for more.
    plan.parallel = options.make_runner(threads);
  } catch (const host::ThreadStartError& error) {
    throw host::RenderError(std::string(error.what()) +
                                "; use fewer --jobs or --threads. No frame was written",
                            host::RenderError::Cause::kResources);
  }
  // A closed standard output (its reader ended: `| head`) turns writes into
  // errors rather than a SIGPIPE that kills the command where it stands,
  // leaving temporaries and ffmpeg behind; the render then stops as on a
  // signal (below). ffmpeg's pipe needs the same.
  std::signal(SIGPIPE, SIG_IGN);
  const InterruptSignals signals;
  std::optional<JsonProgress> json_progress;
  std::optional<ProgressDisplay> display;
  // At most one of the two displays exists. Until one does, this answers false.
  const auto output_lost = [&] {
    return json_progress ? json_progress->OutputLost() : display && display->OutputLost();
  };
  // Holds references to locals of this function, so it may be called only while RunRender is
  // running.
  plan.stop_requested = [&] { return InterruptSignals::Requested() || output_lost(); };
  if (json) {
    json_progress.emplace(out);
    json_progress->Start(static_cast<int>(frames.size()), static_cast<int>(plan.frames.size()),
                         plan.jobs, skipped);
  } else {
    if (progress != ProgressStyle::kQuiet) {
      // Printed before the display is made: from then on its own thread may write to `out` too,
      // under a lock that this loop does not take.
      for (const auto& [frame, file] : skipped) {
        out << "frame " << frame << ": " << file.string() << " is in place, skipped\n";
      }
    }
    try {
      display.emplace(out, progress, static_cast<int>(plan.frames.size()), plan.jobs);
    } catch (const std::system_error& error) {
      throw host::RenderError(std::string("could not start the progress display's thread (") +
                                  error.what() +
                                  "): the process may run no more threads (its limit on "
                                  "processes, ulimit -u, or its memory); use fewer --jobs or "
                                  "--threads, or --quiet. No frame was written",
                              host::RenderError::Cause::kResources);
    }
  }
  host::RenderOutcome outcome;
  if (!plan.frames.empty()) {
    outcome = host::RenderFrames(plan, json ? static_cast<host::FrameObserver*>(&*json_progress)
                                            : &*display);
  }
  // Ends the bar's line before anything else is printed, or the messages below would run into it.
  if (display) display->Finish();
  const int signal = InterruptSignals::Signal();
  // Counts against the frames that needed rendering, not the whole list: with 10 frames asked for
  // and 2 in place it reads "8 of 8 frames written (2 were in place)".
  const std::string written = std::to_string(outcome.written) + " of " +
                              std::to_string(plan.frames.size()) + " frames written" +
                              (skipped.empty() ? "" : " (" + std::to_string(skipped.size()) +
                                                          " were in place)");
  int status = 0;
  std::string error;
  // The order ranks the causes: a signal comes before a failure, and a failure before a closed
  // output. A closed output counts only if it stopped the render; if it closed after the last
  // frame, everything was written and the status stays 0.
  if (signal != 0) {
    error = "interrupted (signal " + std::to_string(signal) + "): " + written +
            "; the frames in flight were cancelled and left no file";
    status = ExitStatusOfSignal(signal);
  } else if (!outcome.failure.empty()) {
    error = outcome.failure;
    status = ExitStatusOf(outcome.error);
  } else if (output_lost() && outcome.stopped) {
    // The status a shell shows for a command that SIGPIPE ended.
    error = "standard output was closed (whatever read it has ended), so the render stopped: " +
            written + "; the frames in flight were cancelled and left no file. Use --quiet, "
            "or keep the output open, to render on";
    status = ExitStatusOfSignal(SIGPIPE);
  }
  // Sent on success as well, with status 0 and an empty error, so a reader of the JSON gets an end
  // either way.
  if (json) json_progress->End(status, outcome.written, outcome.elapsed_s, outcome.timing, error);
  if (status != 0) {
    err << "orbulet: " << error << "\n";
    // The other two messages already contain the count of written frames; a failure's text does
    // not, so it follows on a second line. The unwritten frames are given in the form --frames
    // takes and can be used for the next run.
    if (signal == 0 && !outcome.failure.empty()) {
      err << "orbulet: " << written;
      if (!outcome.unwritten.empty()) {
        err << "; not written: frames " << FramesText(outcome.unwritten);
      }
      err << "\n";
    }
  } else if (!options.quiet && !json) {
    if (plan.frames.empty()) {
      out << "rendered nothing: the files of all " << frames.size() << " frames are in place\n";
    } else {
      out << "rendered " << outcome.timing.Summary(outcome.elapsed_s) << "\n";
    }
  }
  return status;
}

}  // namespace cli
