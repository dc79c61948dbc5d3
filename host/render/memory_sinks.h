// The sinks that hand frames to their caller instead of writing them: a
// callback (a program's events, say: the panel tells its page about each
// frame), and a caller's buffer holding every picture (a filter that gives
// the frame to its host, a test that compares it).
#pragma once

#include <functional>
#include <vector>

#include "host/render/frame_sink.h"

namespace host {

// Calls `on_frame` for each frame, from the loop's workers, several at once.
// The picture lives only for the call.
class CallbackSink final : public FrameSink {
 public:
  using OnFrame = std::function<void(const RenderedFrame& frame)>;
  explicit CallbackSink(OnFrame on_frame);
  void Take(const RenderedFrame& frame, WrittenFile& written) override;

 private:
  OnFrame on_frame_;
};

// Each picture copied into `pictures`, at its index in the frame list (the
// buffer is sized to the list when the render starts; a frame not rendered
// stays empty). The caller reads the buffer after the render.
class BufferSink final : public FrameSink {
 public:
  explicit BufferSink(std::vector<OwnedWorld>& pictures);
  void Start(const FrameShape& shape) override;
  void Take(const RenderedFrame& frame, WrittenFile& written) override;

 private:
  std::vector<OwnedWorld>& pictures_;
};

}  // namespace host
