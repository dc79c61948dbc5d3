#include "programs/orbulet/preview/preview_session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "host/files/atomic_file.h"
#include "host/render/file_sinks.h"
#include "host/render/frame_loop.h"
#include "host/render/memory_budget.h"
#include "host/render/memory_sinks.h"
#include "programs/orbulet/command_error.h"
#include "programs/orbulet/preview/control_catalog.h"
#include "host/image_io/frame_pattern.h"
#include "programs/orbulet/preview/picture_png.h"
#include "host/core/session/param_store.h"
#include "host/image_io/image_file.h"
#include "host/image_io/image_format.h"
#include "host/scene/json_field.h"
#include "host/scene/layer_size.h"
#include "host/scene/param_settings.h"
#include "programs/orbulet/preview/panel_memory.h"

namespace preview {
namespace {

namespace fs = std::filesystem;
using host::RenderSettings;

// Progress of one render as a share in twentieths, so that the feed gets a
// handful of events per frame and not one per progress call.
class ProgressReport {
 public:
  ProgressReport(EventFeed& feed, nlohmann::json job) : feed_(feed), job_(std::move(job)) {}
  void Note(A_long current, A_long total) {
    if (total <= 0) return;
    const int step = static_cast<int>(20LL * current / total);
    if (step == last_step_) return;
    last_step_ = step;
    nlohmann::json event = job_;
    event["current"] = current;
    event["total"] = total;
    feed_.Publish("progress", event);
  }

 private:
  EventFeed& feed_;
  nlohmann::json job_;
  int last_step_ = -1;
};

// The layer size and render depth a document asks for, read before the
// scene reader allocates the layer; nullopt where the document gives no size
// (an image sets it) or one the reader refuses anyway.
struct AskedSize {
  long long width = 0;
  long long height = 0;
  host::Depth render_depth = host::Depth::k8;
};
std::optional<AskedSize> SizeAsked(const nlohmann::json& document) {
  if (!document.is_object()) return std::nullopt;
  const auto side = [&](const char* name) -> long long {
    const auto found = document.find(name);
    return found != document.end() && found->is_number_integer() ? found->get<long long>() : 0;
  };
  AskedSize asked{side("width"), side("height")};
  if (asked.width < 1 || asked.height < 1 || asked.width > host::kMaxLayerSide ||
      asked.height > host::kMaxLayerSide) {
    return std::nullopt;
  }
  const auto render = document.find("render");
  if (render != document.end() && render->is_object() && render->contains("depth")) {
    const nlohmann::json& depth = render->at("depth");
    if (depth == 16) asked.render_depth = host::Depth::k16;
    if (depth == 32) asked.render_depth = host::Depth::kFloat;
  }
  return asked;
}

// The folder range renders write into, checked when the panel starts rather
// than at its first range: an existing folder this process may write in, or
// a name under one that it may create.
void CheckOutputFolder(const fs::path& folder) {
  const std::string name = "--out-dir " + folder.string();
  std::error_code error;
  fs::path existing = folder.empty() ? fs::path(".") : folder;
  while (!fs::exists(existing, error)) {
    if (existing.parent_path() == existing || !existing.has_parent_path()) {
      existing = ".";
      break;
    }
    existing = existing.parent_path();
  }
  if (!fs::is_directory(existing, error)) {
    throw cli::CommandError(name + ": " + existing.string() + " is not a folder");
  }
  if (::access(existing.c_str(), W_OK | X_OK) != 0) {
    throw cli::CommandError(name + ": cannot write in " + existing.string() + ": " +
                            std::strerror(errno));
  }
}

// Where the panel's range renders go: "frame_0007.png" in the folder, whatever
// characters the folder's name holds ('#' and '%' included).
host::FramePattern RangePattern(const fs::path& folder, const std::string& extension) {
  return host::FramePattern::FromParts((folder / "frame_").string(), 4, extension);
}

host::LayerShape LayerOf(const host::Scene& scene) {
  return {scene.layer.width(), scene.layer.height(), scene.layer.depth()};
}

RenderSettings WithDraft(RenderSettings settings, int factor) {
  settings.downsample_x.den *= static_cast<A_u_long>(factor);
  settings.downsample_y.den *= static_cast<A_u_long>(factor);
  return settings;
}

}  // namespace

PreviewSession::PreviewSession(const std::string& module_path, fs::path scene_file,
                               fs::path out_dir, EventFeed& feed)
    : host_(module_path), module_path_(module_path), scene_file_(std::move(scene_file)), out_dir_(std::move(out_dir)),
      feed_(feed), memory_limits_(&host::ReadMemoryLimits) {
  CheckOutputFolder(out_dir_);
  // The scene reader `orbulet check` and `render` use: a key given twice,
  // deep nesting or a file too large is refused the same way here.
  nlohmann::json document = host::ReadSceneFile(scene_file_);
  auto scene = std::make_unique<host::Scene>();
  try {
    *scene = host::ParseScene(document, scene_file_.parent_path(), host_.definitions());
  } catch (const host::SceneError& error) {
    throw host::SceneError(scene_file_.string() + ": " + error.what());
  }
  if (const std::string problem = PanelMemoryProblem(LayerOf(*scene), scene->render, true,
                                                     memory_limits_());
      !problem.empty()) {
    throw host::MemoryShortError(scene_file_.string() + ": " + problem);
  }
  std::lock_guard module(gate_.module_mutex());
  InstallScene(std::move(scene), std::move(document));
}

PreviewSession::~PreviewSession() { StopRangeThread(); }

void PreviewSession::SetParallelFor(std::shared_ptr<const host::ParallelFor> runner) {
  std::lock_guard module(gate_.module_mutex());
  parallel_ = runner;
  host_.session().SetParallelFor(std::move(runner));
}

void PreviewSession::InstallScene(std::unique_ptr<host::Scene> scene,
                                  nlohmann::json document) {
  host::Session& session = host_.session();
  // Values of the previous scene must not survive where the new one is
  // silent.
  session.params().Reset(host_.definitions());
  host_.ApplyScene(*scene);
  scene_ = std::move(scene);
  document_ = std::move(document);
  UpdateControls(0.0, std::nullopt);
}

nlohmann::json PreviewSession::UpdateControls(double seconds,
                                              std::optional<PF_ParamIndex> changed) {
  host::Session& session = host_.session();
  const RenderSettings& settings = scene_->render;
  const A_long time = host::TimeOfSeconds(seconds, settings.rate);
  if (changed) {
    const host::CommandResult result = session.UserChangedParam(*changed, time, settings);
    if (result.error != PF_Err_NONE) {
      throw std::runtime_error("the module answered the user-changed command with error " +
                               std::to_string(result.error));
    }
  }
  if (!changed || (host_.global_out_flags() & PF_OutFlag_SEND_UPDATE_PARAMS_UI) != 0) {
    const host::CommandResult result = session.UpdateParamsUI(time, settings);
    if (result.error != PF_Err_NONE) {
      throw std::runtime_error("the module answered the update-controls command with error " +
                               std::to_string(result.error));
    }
  }
  const host::CommandResult flags =
      session.QueryDynamicFlags(time, host_.global_out_flags2(), settings);
  if (flags.error != PF_Err_NONE) {
    throw std::runtime_error("the module answered the dynamic-flags query with error " +
                             std::to_string(flags.error));
  }
  const A_long out_flags2 = flags.out_data.out_flags2;
  flags_ = {{"out_flags2", out_flags2},
            {"uses_composition_lights", (out_flags2 & PF_OutFlag2_I_USE_3D_LIGHTS) != 0}};
  return {{"states", ControlStates(session.params())}, {"flags", flags_}};
}

int PreviewSession::FrameCount() const {
  const RenderSettings& settings = scene_->render;
  return static_cast<int>(host::TotalTimeOf(settings) / settings.rate.step);
}

nlohmann::json PreviewSession::Describe() {
  std::lock_guard module(gate_.module_mutex());
  const RenderSettings& settings = scene_->render;
  return {{"controls", DescribeControls(host_.definitions())},
          {"states", ControlStates(host_.session().params())},
          {"flags", flags_},
          {"scene",
           {{"width", scene_->layer.width()},
            {"height", scene_->layer.height()},
            {"fps", {settings.rate.scale, settings.rate.step}},
            {"frames", FrameCount()},
            {"depth", host::BitDepthOf(settings.depth)},
            {"file", scene_file_.string()},
            {"out_dir", out_dir_.string()}}},
          {"document", document_}};
}

void PreviewSession::CheckSeconds(double seconds) const {
  const RenderSettings& settings = scene_->render;
  const double end = static_cast<double>(host::TotalTimeOf(settings)) / settings.rate.scale;
  if (!(seconds >= 0.0 && seconds <= end)) {
    throw RequestError("seconds " + nlohmann::json(seconds).dump() + ": the scene spans 0 to " +
                       nlohmann::json(end).dump());
  }
}

void PreviewSession::SetMemoryLimits(std::function<std::vector<host::MemoryLimit>()> limits) {
  memory_limits_ = std::move(limits);
}

nlohmann::json PreviewSession::ReplaceScene(const nlohmann::json& document,
                                            const std::string& tab) {
  if (const std::optional<AskedSize> asked = SizeAsked(document)) {
    // Before the document is read: the layer a solid colour makes, at
    // high quality, whatever the document asks.
    RenderSettings settings;
    settings.depth = asked->render_depth;
    settings.quality = PF_Quality_HI;
    if (const std::string problem = PanelMemoryProblem(
            {static_cast<A_long>(asked->width), static_cast<A_long>(asked->height), host::Depth::k8},
            settings, false, memory_limits_());
        !problem.empty()) {
      throw host::SceneError("width, height: " + problem);
    }
  }
  auto scene = std::make_unique<host::Scene>(
      host::ParseScene(document, scene_file_.parent_path(), host_.definitions()));
  // An image's size is known once its header is read.
  if (const std::string problem = PanelMemoryProblem(LayerOf(*scene), scene->render, true,
                                                     memory_limits_());
      !problem.empty()) {
    throw host::SceneError("input: " + problem);
  }
  gate_.Ask();  // the picture in flight shows the old scene
  {
    std::lock_guard module(gate_.module_mutex());
    InstallScene(std::move(scene), document);
    feed_.Publish("scene", {{"tab", tab}});
  }
  return Describe();
}

nlohmann::json PreviewSession::SetParam(const std::string& name, const nlohmann::json& entry,
                                        double seconds, const std::string& tab) {
  const host::ParamDefinitions& definitions = host_.definitions();
  const nlohmann::json section = {{name, entry}};
  std::vector<std::string> warnings;
  std::optional<host::ParamSetting> setting;
  std::optional<PF_ParamIndex> index = definitions.IndexOf(name);
  if (!entry.is_null() || !index) {
    // The scene reader names what is wrong: an unknown control, a value of
    // the wrong kind, keyframes on a control that cannot vary.
    std::vector<host::ParamSetting> read = host::ReadParamSettings(
        host::JsonField(section, "params"), definitions, warnings);
    setting = read.front();
    index = setting->index;
  } else if (const PF_ParamType type = definitions.at(*index).param_type;
             type == PF_Param_GROUP_START || type == PF_Param_GROUP_END) {
    throw RequestError("params." + host::Quoted(name) + ": a group has no value");
  }
  gate_.Ask();  // the picture in flight shows the old value
  std::lock_guard module(gate_.module_mutex());
  CheckSeconds(seconds);
  host::ParamStore& store = host_.session().params();
  if (setting) {
    host::ApplyParamSetting(store, definitions, *setting);
    document_["params"][name] = entry;
  } else {
    store.ResetToDefault(*index);
    if (document_.contains("params")) document_["params"].erase(name);
  }
  const bool supervised = (definitions.at(*index).flags & PF_ParamFlag_SUPERVISE) != 0;
  nlohmann::json answer = supervised ? UpdateControls(seconds, index)
                                     : nlohmann::json{{"states", ControlStates(store)},
                                                      {"flags", flags_}};
  answer["warnings"] = warnings;
  nlohmann::json event = answer;
  event["tab"] = tab;
  event["name"] = name;
  event["entry"] = entry;
  feed_.Publish("edit", event);
  return answer;
}

nlohmann::json PreviewSession::ValuesAt(double seconds) {
  std::lock_guard module(gate_.module_mutex());
  CheckSeconds(seconds);
  return preview::ValuesAt(host_.session().params(), seconds, scene_->layer.width(),
                           scene_->layer.height());
}

std::optional<Picture> PreviewSession::Render(const FrameRequest& request) {
  if (request.draft_factor < 1 || request.draft_factor > 16) {
    throw RequestError("draft factor " + std::to_string(request.draft_factor) +
                       ": expected 1 to 16");
  }
  const std::uint64_t ticket = gate_.Ask();
  std::lock_guard module(gate_.module_mutex());
  if (gate_.Superseded(ticket)) return std::nullopt;
  if (request.frame < 0 || request.frame >= FrameCount()) {
    throw RequestError("frame " + std::to_string(request.frame) + ": the scene has frames 0 to " +
                       std::to_string(FrameCount() - 1));
  }
  const int frame = static_cast<int>(request.frame);
  RenderSettings settings = WithDraft(scene_->render, static_cast<int>(request.draft_factor));
  settings.path = request.path;
  ProgressReport report(feed_, {{"job", "frame"}, {"ticket", ticket}, {"frame", frame}});
  settings.on_progress = [&](A_long current, A_long total) -> PF_Err {
    report.Note(current, total);
    return gate_.Superseded(ticket) ? PF_Interrupt_CANCEL : PF_Err_NONE;
  };
  const auto start = std::chrono::steady_clock::now();
  // The frame's own layer when the input changes over time, as every
  // program renders frame N.
  const host::FrameResult result = host_.RenderFrame(frame, settings);
  const auto end = std::chrono::steady_clock::now();
  if (result.error == PF_Interrupt_CANCEL && gate_.Superseded(ticket)) return std::nullopt;
  if (result.error != PF_Err_NONE) {
    throw std::runtime_error("frame " + std::to_string(frame) +
                             ": the module returned error " + std::to_string(result.error));
  }
  Picture picture;
  picture.png = EncodePicturePng(result.frame);
  picture.width = result.frame.width();
  picture.height = result.frame.height();
  picture.milliseconds = std::chrono::duration<double, std::milli>(end - start).count();
  return picture;
}

fs::path PreviewSession::Save() {
  std::string text;
  {
    std::lock_guard module(gate_.module_mutex());
    text = document_.dump(2) + "\n";
  }
  // A scene file reached through a symbolic link is rewritten where the
  // link points, so the link stays; the file keeps its permissions (a scene
  // kept private stays private).
  std::error_code error;
  fs::path target = fs::canonical(scene_file_, error);
  if (error) target = scene_file_;  // gone meanwhile: written anew
  std::optional<unsigned> mode;
  struct stat status {};
  if (::stat(target.c_str(), &status) == 0) mode = status.st_mode & 07777;
  host::WriteFileAtomically(target, std::vector<unsigned char>(text.begin(), text.end()), mode);
  return scene_file_;
}

nlohmann::json PreviewSession::StartRangeRender(long long first, long long last) {
  int frames = 0;
  std::string extension;
  {
    std::lock_guard module(gate_.module_mutex());
    frames = FrameCount();
    extension = scene_->render.depth == host::Depth::kFloat ? ".exr" : ".png";
  }
  if (first < 0 || first > last || last >= frames) {
    throw RequestError("frames " + std::to_string(first) + " to " + std::to_string(last) +
                       ": expected 0 <= first <= last <= " + std::to_string(frames - 1));
  }
  std::lock_guard lock(range_mutex_);
  StopRangeThread();
  const std::uint64_t ticket = ++range_ticket_;
  range_thread_ = std::thread([this, first = static_cast<int>(first), last = static_cast<int>(last),
                               ticket] { RunRange(first, last, ticket); });
  return {{"ticket", ticket},
          {"first", first},
          {"last", last},
          {"pattern", (out_dir_ / ("frame_####" + extension)).string()}};  // as shown
}

void PreviewSession::CancelRangeRender() {
  std::lock_guard lock(range_mutex_);
  StopRangeThread();
}

void PreviewSession::StopRangeThread() {
  ++range_ticket_;
  if (range_thread_.joinable()) range_thread_.join();
}

void PreviewSession::RunRange(int first, int last, std::uint64_t ticket) {
  const auto cancelled = [this, ticket] { return range_ticket_.load() != ticket; };
  nlohmann::json done = {{"job", "range"}, {"ticket", ticket}, {"first", first}, {"last", last}};
  try {
    // The document as it stands, rendered as `orbulet render` renders the
    // saved scene: a module instance of its own and the render library's
    // frame loop, so that the files are the command's to the byte and the
    // pictures go on meanwhile.
    nlohmann::json document;
    std::shared_ptr<const host::ParallelFor> parallel;
    {
      std::lock_guard module(gate_.module_mutex());
      document = document_;
      parallel = parallel_;
    }
    const host::Scene scene =
        host::ParseScene(document, scene_file_.parent_path(), host_.definitions());
    const std::string extension = scene.render.depth == host::Depth::kFloat ? ".exr" : ".png";
    const host::FramePattern out = RangePattern(out_dir_, extension);
    const host::ImageFormat& format = *host::FormatOfPath(out.Format(first));
    host::RenderPlan plan;
    plan.module_path = module_path_;
    plan.scene = &scene;
    plan.settings = scene.render;
    for (int frame = first; frame <= last; ++frame) plan.frames.push_back(frame);
    plan.sinks.push_back(std::make_shared<host::FrameFilesSink>(
        out, format, host::SceneFileOptions(format, scene)));
    // The page hears of each frame once its file is in place.
    plan.sinks.push_back(std::make_shared<host::CallbackSink>([&](const host::RenderedFrame& rendered) {
      nlohmann::json event = done;
      event["frame"] = rendered.frame;
      event["file"] = out.Format(rendered.frame);
      feed_.Publish("range", event);
    }));
    plan.jobs = 1;  // the pictures keep the other cores
    plan.parallel = parallel;
    plan.stop_requested = cancelled;
    host::FitPlanToMemory(plan, 0);  // one job, or a refusal saying why
    host::MakeParentFolder(out.Format(first));
    const host::RenderOutcome outcome = host::RenderFrames(plan, nullptr);
    if (!outcome.failure.empty()) throw std::runtime_error(outcome.failure);
    done["status"] = cancelled() ? "cancelled" : "done";
  } catch (const std::exception& failure) {
    done["status"] = "failed";
    done["error"] = failure.what();
  }
  feed_.Publish("range_end", done);
}

}  // namespace preview
