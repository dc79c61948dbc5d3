#include "host/render/memory_sinks.h"

#include <utility>

namespace host {

CallbackSink::CallbackSink(OnFrame on_frame) : on_frame_(std::move(on_frame)) {}

void CallbackSink::Take(const RenderedFrame& frame, WrittenFile&) { on_frame_(frame); }

BufferSink::BufferSink(std::vector<OwnedWorld>& pictures) : pictures_(pictures) {}

void BufferSink::Start(const FrameShape& shape) {
  pictures_.clear();
  pictures_.resize(shape.frame_count);
}

// Each index is taken once, so workers never write the same element.
void BufferSink::Take(const RenderedFrame& frame, WrittenFile&) {
  pictures_[frame.index] = frame.picture.Clone();
}

}  // namespace host
