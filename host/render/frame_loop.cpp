#include "host/render/frame_loop.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include "host/core/session/field_world.h"
#include "host/core/session/pixel_convert.h"
#include "host/files/atomic_file.h"
#include "host/render/contact_sheet.h"
#include "host/render/effect_instance.h"
#include "host/render/video_encoder.h"

namespace host {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double MsBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// The layer a background of "input" shows: as the render sees it.
OwnedWorld LayerAsRendered(const OwnedWorld& layer, const RenderSettings& settings) {
  OwnedWorld scaled = Downsample(layer, settings.downsample_x, settings.downsample_y);
  return scaled.depth() == settings.depth ? std::move(scaled)
                                          : ConvertDepth(scaled, settings.depth);
}

class NoObserver final : public FrameObserver {
 public:
  void FrameStarted(int, int) override {}
  void FrameProgress(int, int, double) override {}
  void FrameDone(const WrittenFile&) override {}
  void SlotIdle(int) override {}
};

class Pipeline {
 public:
  Pipeline(const RenderPlan& plan, FrameObserver* observer)
      : plan_(plan), display_(observer != nullptr ? *observer : no_observer_) {}

  RenderOutcome Run() {
    const Clock::time_point start = Clock::now();
    try {
      Prepare();
      std::vector<std::thread> workers;
      for (int slot = 0; slot < plan_.jobs; ++slot) {
        workers.emplace_back([this, slot] { Work(slot); });
      }
      for (std::thread& worker : workers) worker.join();
      FinishSheetAndVideo();
    } catch (const std::exception& error) {
      Fail(error.what(), std::current_exception());
    }
    if (video_ && !video_done_) video_->Abandon();
    video_.reset();
    outcome_.elapsed_s = std::chrono::duration<double>(Clock::now() - start).count();
    outcome_.stopped = StopRequested();
    return std::move(outcome_);
  }

 private:
  void Prepare() {
    const Scene& scene = *plan_.scene;
    // One session for every worker, unless the layer changes per frame:
    // a session's layer must stay put while it renders, so then each
    // worker has its own.
    if (!plan_.layer_of_frame) {
      shared_host_ = std::make_unique<EffectInstance>(plan_.module_path);
      Configure(shared_host_->session());
      // At high quality the effect area-samples the layer in every frame:
      // its table is built here on every thread rather than by the first
      // frame alone while the other workers wait for it.
      if (plan_.preparation && plan_.settings.quality == PF_Quality_HI) {
        shared_host_->session().PrepareInputFor(plan_.settings, *plan_.preparation);
      }
    }
    frame_width_ = DownsampledSize(scene.layer.width(), plan_.settings.downsample_x);
    frame_height_ = DownsampledSize(scene.layer.height(), plan_.settings.downsample_y);
    if (plan_.over && !plan_.over->input) {
      background_ =
          SolidBackground(plan_.over->color, frame_width_, frame_height_, plan_.settings.depth);
    } else if (plan_.over && !plan_.layer_of_frame) {
      background_ = LayerAsRendered(scene.layer, plan_.settings);
    }
    if (plan_.contact_sheet) {
      sheet_ = std::make_unique<ContactSheet>(plan_.frames.size(), frame_width_, frame_height_);
    }
    if (plan_.video) {
      MakeParentFolder(*plan_.video);
      video_ = std::make_unique<VideoEncoder>(*plan_.video, frame_width_, frame_height_,
                                              plan_.settings.rate, plan_.frames.size(),
                                              static_cast<std::size_t>(2 * plan_.jobs));
    }
  }

  void Configure(Session& session) const {
    ApplyScene(*plan_.scene, session);
    if (plan_.parallel) session.SetParallelFor(plan_.parallel);
  }

  bool StopRequested() const { return plan_.stop_requested && plan_.stop_requested(); }
  bool Stopping() const { return stop_.load() || StopRequested(); }

  void Fail(const std::string& message, std::exception_ptr error) {
    {
      std::lock_guard lock(outcome_mutex_);
      if (outcome_.failure.empty()) {
        outcome_.failure = message;
        outcome_.error = std::move(error);
      }
    }
    stop_ = true;
    if (video_) video_->Abandon();
  }

  void Work(int slot) {
    std::unique_ptr<EffectInstance> own_host;
    try {
      if (plan_.layer_of_frame) {
        own_host = std::make_unique<EffectInstance>(plan_.module_path);
        Configure(own_host->session());
      }
      Session& session = own_host ? own_host->session() : shared_host_->session();
      while (!Stopping()) {
        const std::size_t index = next_.fetch_add(1);
        if (index >= plan_.frames.size()) break;
        RenderOne(slot, index, session);
        display_.SlotIdle(slot);
      }
    } catch (const std::exception& error) {
      display_.SlotIdle(slot);
      Fail(error.what(), std::current_exception());
    }
  }

  void RenderOne(int slot, std::size_t index, Session& session) {
    const int frame = plan_.frames[index];
    std::optional<OwnedWorld> frame_background;
    if (plan_.layer_of_frame) {
      OwnedWorld layer = plan_.layer_of_frame(frame);
      if (plan_.over && plan_.over->input) {
        frame_background = LayerAsRendered(layer, plan_.settings);
      }
      session.SetInputLayer(std::move(layer));
    }
    RenderSettings settings = plan_.settings;
    settings.keep_output = false;  // only the frame is written
    settings.on_progress = [&](A_long current, A_long total) -> PF_Err {
      display_.FrameProgress(slot, frame,
                             total > 0 ? std::clamp(double(current) / total, 0.0, 1.0) : 0.0);
      return Stopping() ? PF_Interrupt_CANCEL : PF_Err_NONE;
    };
    display_.FrameStarted(slot, frame);
    const Clock::time_point start = Clock::now();
    const FrameResult result = session.RenderFrame(TimeOfFrame(frame, settings.rate), settings);
    const Clock::time_point rendered = Clock::now();
    if (result.error == PF_Interrupt_CANCEL && Stopping()) {
      return;  // ended through the module's cancel path: no file
    }
    if (result.error != PF_Err_NONE) {
      const RenderError error(
          "frame " + std::to_string(frame) + ": the module returned error " +
              std::to_string(result.error),
          result.error == PF_Err_OUT_OF_MEMORY ? RenderError::Cause::kResources
                                               : RenderError::Cause::kFault);
      Fail(error.what(), std::make_exception_ptr(error));
      return;
    }

    const OwnedWorld* background =
        frame_background ? &*frame_background : (background_ ? &*background_ : nullptr);
    const OwnedWorld composed = background ? ComposeOver(result.frame, *background) : OwnedWorld();
    const OwnedWorld& picture = background ? composed : result.frame;
    const fs::path file = plan_.out.Format(frame);
    MakeParentFolder(file);
    WriteFileAtomically(file,
                        EncodeFrame(picture, *plan_.out_format, plan_.file_options, file.string()));
    WrittenFile written_file;
    written_file.frame = frame;
    written_file.file = file;
    std::string line = "frame " + std::to_string(frame) + ": " + file.string();
    if (plan_.field) {
      const fs::path field_file = plan_.field->Format(frame);
      if (const OwnedWorld* field = FieldWorldOf(result)) {
        MakeParentFolder(field_file);
        WriteFileAtomically(field_file, EncodeField(ReadField(*field), *FormatOfPath(field_file),
                                                    field_file.string()));
        line += ", field " + field_file.string();
        written_file.field = field_file;
      } else {
        line += " (made no field buffer; " + field_file.string() + " not written)";
      }
    }
    if (sheet_) sheet_->Add(index, frame, picture);
    if (video_) video_->Add(index, VideoFrameBytes(picture));
    const Clock::time_point written = Clock::now();

    const FrameTiming timing{MsBetween(start, rendered), MsBetween(rendered, written)};
    char times[96];
    std::snprintf(times, sizeof times, " (%.1f ms: render %.1f, write %.1f)", timing.wall_ms(),
                  timing.render_ms, timing.write_ms);
    {
      std::lock_guard lock(outcome_mutex_);
      ++outcome_.written;
      outcome_.timing.Add(timing);
    }
    written_file.line = line + times;
    written_file.timing = timing;
    display_.FrameDone(written_file);
  }

  // The sheet and the video hold every frame only when no frame was lost.
  void FinishSheetAndVideo() {
    if (Stopping()) return;
    if (sheet_) {
      const OwnedWorld sheet = sheet_->Compose();
      const ImageFormat* format = FormatOfPath(*plan_.contact_sheet);
      MakeParentFolder(*plan_.contact_sheet);
      WriteFileAtomically(*plan_.contact_sheet,
                          EncodeFrame(sheet, *format, {}, plan_.contact_sheet->string()));
      display_.FrameDone({"contact sheet: " + plan_.contact_sheet->string(), -1,
                          *plan_.contact_sheet, std::nullopt, {}});
    }
    if (video_) {
      video_->Finish();
      video_done_ = true;
      display_.FrameDone({"video: " + plan_.video->string(), -1, *plan_.video, std::nullopt, {}});
    }
  }

  const RenderPlan& plan_;
  NoObserver no_observer_;
  FrameObserver& display_;
  std::unique_ptr<EffectInstance> shared_host_;
  A_long frame_width_ = 0;
  A_long frame_height_ = 0;
  std::optional<OwnedWorld> background_;
  std::unique_ptr<ContactSheet> sheet_;
  std::unique_ptr<VideoEncoder> video_;
  bool video_done_ = false;
  std::atomic<std::size_t> next_{0};
  std::atomic<bool> stop_{false};
  std::mutex outcome_mutex_;
  RenderOutcome outcome_;
};

}  // namespace

RenderOutcome RenderFrames(const RenderPlan& plan, FrameObserver* observer) {
  return Pipeline(plan, observer).Run();
}

}  // namespace host
