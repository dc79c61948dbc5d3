// The effect as the panel drives it: the module loaded into a host session,
// the scene document being edited, renders on demand and renders of the
// scene's range to files.
//
// The scene document is the one truth: every edit the panel makes is a scene
// entry that goes through the scene reader before it reaches the session, so
// that a saved document renders from the command line exactly as the panel
// showed it.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/render/effect_instance.h"
#include "programs/orbulet/preview/event_feed.h"
#include "programs/orbulet/preview/render_gate.h"
#include "host/core/session/render_settings.h"
#include "host/core/pixels/memory_reach.h"
#include "host/core/pixels/parallel_for.h"
#include "host/scene/scene.h"

namespace preview {

// A request the panel should not have made (answered 400 with the message).
class RequestError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Numbers as the request gave them, checked against their ranges here.
struct FrameRequest {
  long long frame = 0;
  // Applied on top of the scene's own downsampling: 2 renders a draft at
  // half the size while a control moves.
  long long draft_factor = 1;
  host::RenderPath path = host::RenderPath::kSmart;
};

struct Picture {
  std::vector<unsigned char> png;
  A_long width = 0;
  A_long height = 0;
  double milliseconds = 0.0;  // the module's render alone
};

class PreviewSession {
 public:
  // Loads the module and the scene file; throws CommandError or SceneError.
  // Range renders write into `out_dir`.
  PreviewSession(const std::string& module_path, std::filesystem::path scene_file,
                 std::filesystem::path out_dir, EventFeed& feed);
  ~PreviewSession();
  PreviewSession(const PreviewSession&) = delete;
  PreviewSession& operator=(const PreviewSession&) = delete;

  // The runner of the pixel rows (the host core's own until set); call
  // before serving.
  void SetParallelFor(std::shared_ptr<const host::ParallelFor> runner);
  // The limits scenes the page loads and ranges are checked against
  // (host::ReadMemoryLimits until set; tests set their own).
  void SetMemoryLimits(std::function<std::vector<host::MemoryLimit>()> limits);

  // Everything the panel is built from: {"controls", "states", "flags",
  // "scene": {"width", "height", "fps": [scale, step], "frames", "depth",
  // "file", "out_dir"}, "document"}.
  nlohmann::json Describe();

  // Replaces the scene with a whole document (image paths from the scene
  // file's folder), within the limits `orbulet render` keeps and the memory
  // the process may still use. Throws SceneError and keeps the old scene on
  // a refusal. The feed tells the other tabs ("scene", with `tab`).
  nlohmann::json ReplaceScene(const nlohmann::json& document, const std::string& tab = {});

  // Sets one "params" entry (a value or keyframes, as a scene holds them;
  // null restores the default). A supervised control is followed by the
  // user-changed command at `seconds`. Returns {"states", "flags",
  // "warnings"}; the feed carries the same with the name, the entry and
  // `tab` to every tab ("edit"). Throws SceneError for an entry the scene
  // reader refuses, RequestError for a time outside the scene.
  nlohmann::json SetParam(const std::string& name, const nlohmann::json& entry, double seconds,
                          const std::string& tab = {});

  nlohmann::json ValuesAt(double seconds);

  // Renders one frame with that frame's layer; nullopt when a newer request
  // superseded this one. Throws RequestError for a frame outside the scene,
  // std::runtime_error when the module fails.
  std::optional<Picture> Render(const FrameRequest& request);

  // Writes the document to the scene file (through a temporary file, so a
  // failure leaves the old file whole; through a symbolic link to the file
  // it names, keeping that file's permissions); returns the file. Throws
  // cli::FileWriteError.
  std::filesystem::path Save();

  // Renders frames first..last of the document as it stands into out_dir,
  // through the render library's frame loop as `orbulet render` does, on a
  // thread of its own with "range" events in the feed; a newer range
  // cancels the running one.
  nlohmann::json StartRangeRender(long long first, long long last);
  void CancelRangeRender();

 private:
  // Each of these expects the module mutex held.
  void InstallScene(std::unique_ptr<host::Scene> scene, nlohmann::json document);
  nlohmann::json UpdateControls(double seconds, std::optional<PF_ParamIndex> changed);
  int FrameCount() const;
  void CheckSeconds(double seconds) const;
  void RunRange(int first, int last, std::uint64_t ticket);
  void StopRangeThread();

  host::EffectInstance host_;
  std::string module_path_;
  std::shared_ptr<const host::ParallelFor> parallel_;  // null: the session's own
  std::filesystem::path scene_file_;
  std::filesystem::path out_dir_;
  EventFeed& feed_;
  RenderGate gate_;
  std::unique_ptr<host::Scene> scene_;  // the session points into it
  nlohmann::json document_;
  nlohmann::json flags_;
  std::function<std::vector<host::MemoryLimit>()> memory_limits_;

  std::atomic<std::uint64_t> range_ticket_{0};
  std::mutex range_mutex_;  // starting and joining the range thread
  std::thread range_thread_;
};

}  // namespace preview
