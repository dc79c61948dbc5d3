// One render at a time, and the newest request wins. Asking for a frame
// supersedes every request before it at once (their progress calls answer
// "cancel" from then on), then waits for the module to be free; a superseded
// request that has not started yet gives up without rendering.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

namespace preview {

class RenderGate {
 public:
  // A place in the queue: newer tickets supersede older ones.
  std::uint64_t Ask() { return ++newest_; }
  bool Superseded(std::uint64_t ticket) const { return newest_.load() != ticket; }
  // Held around every call into the module, so that the session's setters
  // never race with a running call.
  std::mutex& module_mutex() { return module_mutex_; }

 private:
  std::atomic<std::uint64_t> newest_{0};
  std::mutex module_mutex_;
};

}  // namespace preview
