// Server-sent events for the panel: render progress and range-render
// updates. Publishers never block on a slow page: the feed keeps the latest
// events in a bounded backlog and each listener reads on from its own place.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace preview {

struct FeedEvent {
  std::uint64_t sequence = 0;  // from 1, increasing
  std::string text;            // "event: NAME\ndata: JSON\n\n"
};

class EventFeed {
 public:
  void Publish(const std::string& name, const nlohmann::json& data);
  // The sequence of the newest event (0 before the first): where a new
  // listener starts.
  std::uint64_t Latest() const;
  // The events after `sequence` still held, waiting up to `timeout` for one
  // when there are none. Empty after Close().
  std::vector<FeedEvent> After(std::uint64_t sequence, std::chrono::milliseconds timeout) const;
  // Wakes every listener for good, so that the server can stop.
  void Close();
  bool closed() const;

 private:
  static constexpr std::size_t kBacklog = 256;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::deque<FeedEvent> events_;
  std::uint64_t latest_ = 0;
  bool closed_ = false;
};

}  // namespace preview
