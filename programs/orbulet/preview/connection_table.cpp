/*
 * Keeps one entry per admitted connection, found by the id of the thread that serves it. A thread
 * calls Admit first, then switches between MarkWaiting and MarkBusy, and calls Leave at the end;
 * one mutex guards the entries and the closing flag throughout. Cutting only shuts the socket down
 * and flags the entry, which stays until its own thread leaves.
 */
#include "programs/orbulet/preview/connection_table.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>

namespace preview {

// Call with the mutex held, and drop the pointer before releasing it: adding or erasing entries
// can move them.
ConnectionTable::Entry* ConnectionTable::Find(std::thread::id thread) {
  const auto found = std::find_if(entries_.begin(), entries_.end(),
                                  [&](const Entry& entry) { return entry.thread == thread; });
  return found == entries_.end() ? nullptr : &*found;
}

void ConnectionTable::Cut(Entry& entry) {
  // Wakes the thread blocked on the socket; it closes the socket itself.
  ::shutdown(entry.fd, SHUT_RDWR);
  entry.cut = true;
}

bool ConnectionTable::Admit(int fd) {
  std::lock_guard lock(mutex_);
  if (closing_) return false;
  // Cut entries no longer count, so the vector can briefly hold more than capacity_ entries while
  // their threads wind down.
  const std::size_t live = static_cast<std::size_t>(
      std::count_if(entries_.begin(), entries_.end(), [](const Entry& entry) { return !entry.cut; }));
  if (live >= capacity_) {
    Entry* longest = nullptr;
    for (Entry& entry : entries_) {
      if (entry.cut || entry.busy) continue;
      if (longest == nullptr || entry.waiting_since < longest->waiting_since) longest = &entry;
    }
    // Nothing can be cut when the live connections are all busy, or when the capacity is zero.
    if (longest == nullptr) return false;
    Cut(*longest);
  }
  // Starts out as waiting, so a newcomer can itself be cut before its first MarkWaiting.
  entries_.push_back({std::this_thread::get_id(), fd, false, false, std::chrono::steady_clock::now()});
  return true;
}

void ConnectionTable::Leave() {
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [](const Entry& entry) { return entry.thread == std::this_thread::get_id(); });
}

void ConnectionTable::MarkWaiting() {
  std::lock_guard lock(mutex_);
  if (Entry* entry = Find(std::this_thread::get_id())) {
    entry->busy = false;
    entry->waiting_since = std::chrono::steady_clock::now();
  }
}

void ConnectionTable::MarkBusy() {
  std::lock_guard lock(mutex_);
  if (Entry* entry = Find(std::this_thread::get_id())) entry->busy = true;
}

bool ConnectionTable::Busy() {
  std::lock_guard lock(mutex_);
  const Entry* entry = Find(std::this_thread::get_id());
  return entry != nullptr && entry->busy;
}

bool ConnectionTable::PeerClosed() {
  std::lock_guard lock(mutex_);
  const Entry* entry = Find(std::this_thread::get_id());
  if (entry == nullptr || entry->cut) return true;
  // A zero timeout makes this a glance that does not block while the mutex is held.
  pollfd poll_entry{entry->fd, POLLRDHUP, 0};
  return ::poll(&poll_entry, 1, 0) > 0 &&
         (poll_entry.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

void ConnectionTable::CloseAll() {
  std::lock_guard lock(mutex_);
  closing_ = true;
  for (Entry& entry : entries_) {
    if (!entry.cut) Cut(entry);
  }
}

}  // namespace preview
