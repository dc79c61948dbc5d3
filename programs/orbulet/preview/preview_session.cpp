#include "programs/orbulet/preview/preview_session.h"

#include <chrono>
#include <fstream>

#include "host/files/atomic_file.h"
#include "programs/orbulet/preview/control_catalog.h"
#include "host/image_io/frame_pattern.h"
#include "programs/orbulet/preview/picture_png.h"
#include "host/core/session/param_store.h"
#include "host/image_io/image_file.h"
#include "host/image_io/image_format.h"
#include "host/scene/json_field.h"
#include "host/scene/param_settings.h"

namespace preview {
namespace {

namespace fs = std::filesystem;
using host::RenderSettings;

nlohmann::json ReadDocument(const fs::path& file) {
  std::ifstream stream(file);
  if (!stream) {
    throw host::SceneError(file.string() + ": cannot open the scene file");
  }
  try {
    return nlohmann::json::parse(stream);
  } catch (const nlohmann::json::parse_error& error) {
    throw host::SceneError(file.string() + ": not valid JSON: " + error.what());
  }
}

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

RenderSettings WithDraft(RenderSettings settings, int factor) {
  settings.downsample_x.den *= static_cast<A_u_long>(factor);
  settings.downsample_y.den *= static_cast<A_u_long>(factor);
  return settings;
}

}  // namespace

PreviewSession::PreviewSession(const std::string& module_path, fs::path scene_file,
                               fs::path out_dir, EventFeed& feed)
    : host_(module_path), scene_file_(std::move(scene_file)), out_dir_(std::move(out_dir)),
      feed_(feed) {
  nlohmann::json document = ReadDocument(scene_file_);
  auto scene = std::make_unique<host::Scene>();
  try {
    *scene = host::ParseScene(document, scene_file_.parent_path(), host_.definitions());
  } catch (const host::SceneError& error) {
    throw host::SceneError(scene_file_.string() + ": " + error.what());
  }
  std::lock_guard module(gate_.module_mutex());
  InstallScene(std::move(scene), std::move(document));
}

PreviewSession::~PreviewSession() { StopRangeThread(); }

void PreviewSession::SetParallelFor(std::shared_ptr<const host::ParallelFor> runner) {
  std::lock_guard module(gate_.module_mutex());
  host_.session().SetParallelFor(std::move(runner));
}

void PreviewSession::InstallScene(std::unique_ptr<host::Scene> scene,
                                  nlohmann::json document) {
  host::Session& session = host_.session();
  // Values of the previous scene must not survive where the new one is
  // silent.
  session.params().Reset(host_.definitions());
  host::ApplyScene(*scene, session);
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

nlohmann::json PreviewSession::ReplaceScene(const nlohmann::json& document) {
  auto scene = std::make_unique<host::Scene>(
      host::ParseScene(document, scene_file_.parent_path(), host_.definitions()));
  gate_.Ask();  // the picture in flight shows the old scene
  {
    std::lock_guard module(gate_.module_mutex());
    InstallScene(std::move(scene), document);
  }
  return Describe();
}

nlohmann::json PreviewSession::SetParam(const std::string& name, const nlohmann::json& entry,
                                        double seconds) {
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
  return answer;
}

nlohmann::json PreviewSession::ValuesAt(double seconds) {
  std::lock_guard module(gate_.module_mutex());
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
  RenderSettings settings = WithDraft(scene_->render, request.draft_factor);
  settings.path = request.path;
  ProgressReport report(feed_, {{"job", "frame"}, {"ticket", ticket}, {"frame", request.frame}});
  settings.on_progress = [&](A_long current, A_long total) -> PF_Err {
    report.Note(current, total);
    return gate_.Superseded(ticket) ? PF_Interrupt_CANCEL : PF_Err_NONE;
  };
  const auto start = std::chrono::steady_clock::now();
  const host::FrameResult result = host_.session().RenderFrame(
      host::TimeOfFrame(request.frame, settings.rate), settings);
  const auto end = std::chrono::steady_clock::now();
  if (result.error == PF_Interrupt_CANCEL && gate_.Superseded(ticket)) return std::nullopt;
  if (result.error != PF_Err_NONE) {
    throw std::runtime_error("frame " + std::to_string(request.frame) +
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
  host::WriteFileAtomically(scene_file_, std::vector<unsigned char>(text.begin(), text.end()));
  return scene_file_;
}

nlohmann::json PreviewSession::StartRangeRender(int first, int last) {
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
  range_thread_ = std::thread([this, first, last, ticket] { RunRange(first, last, ticket); });
  return {{"ticket", ticket},
          {"first", first},
          {"last", last},
          {"pattern", (out_dir_ / ("frame_####" + extension)).string()}};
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
  const auto cancelled = [&] { return range_ticket_.load() != ticket; };
  nlohmann::json done = {{"job", "range"}, {"ticket", ticket}, {"first", first}, {"last", last}};
  try {
    std::error_code error;
    fs::create_directories(out_dir_, error);
    if (error) {
      throw std::runtime_error("cannot create " + out_dir_.string() + ": " + error.message());
    }
    for (int frame = first; frame <= last; ++frame) {
      std::lock_guard module(gate_.module_mutex());
      if (cancelled()) break;
      RenderSettings settings = scene_->render;
      const std::string extension = settings.depth == host::Depth::kFloat ? ".exr" : ".png";
      const host::FramePattern pattern =
          host::FramePattern::Parse((out_dir_ / ("frame_####" + extension)).string());
      settings.on_progress = [&](A_long, A_long) -> PF_Err {
        return cancelled() ? PF_Interrupt_CANCEL : PF_Err_NONE;
      };
      const host::FrameResult result = host_.session().RenderFrame(
          host::TimeOfFrame(frame, settings.rate), settings);
      if (result.error == PF_Interrupt_CANCEL && cancelled()) break;
      if (result.error != PF_Err_NONE) {
        throw std::runtime_error("frame " + std::to_string(frame) +
                                 ": the module returned error " + std::to_string(result.error));
      }
      const std::string file = pattern.Format(frame);
      host::WriteFileAtomically(file, host::EncodeFrame(result.frame, *host::FormatOfPath(file),
                                                             {}, file));
      nlohmann::json event = done;
      event["frame"] = frame;
      event["file"] = file;
      feed_.Publish("range", event);
    }
    done["status"] = cancelled() ? "cancelled" : "done";
  } catch (const std::exception& failure) {
    done["status"] = "failed";
    done["error"] = failure.what();
  }
  feed_.Publish("range_end", done);
}

}  // namespace preview
