/*
 * Publish numbers each event and wakes the listeners waiting in After, which copies out what is
 * newer than the sequence given; a mutex guards it all.
 */
#include "programs/orbulet/preview/event_feed.h"

namespace preview {

void EventFeed::Publish(const std::string& name, const nlohmann::json& data) {
  {
    std::lock_guard lock(mutex_);
    events_.push_back({++latest_, "event: " + name + "\ndata: " + data.dump() + "\n\n"});
    // Drops the oldest, so a listener more than 256 events behind misses some.
    if (events_.size() > kBacklog) events_.pop_front();
  }
  changed_.notify_all();
}

std::uint64_t EventFeed::Latest() const {
  std::lock_guard lock(mutex_);
  return latest_;
}

std::vector<FeedEvent> EventFeed::After(std::uint64_t sequence,
                                        std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  // The condition is tested before waiting too, so events already published return at once.
  changed_.wait_for(lock, timeout, [&] { return closed_ || latest_ > sequence; });
  std::vector<FeedEvent> found;
  if (closed_) return found;
  for (const FeedEvent& event : events_) {
    if (event.sequence > sequence) found.push_back(event);
  }
  return found;
}

void EventFeed::Close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  changed_.notify_all();
}

bool EventFeed::closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

}  // namespace preview
