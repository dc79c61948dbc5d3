// Temporary files that a process exiting on a signal removes: a fixed table
// that a signal handler can read without locks or allocation. A slot holds a
// path only while it is marked ready; a file whose path finds no free slot is
// simply not removed.
#pragma once

namespace host {

class TemporaryFileSlot {
 public:
  explicit TemporaryFileSlot(const char* path);  // path copied
  ~TemporaryFileSlot();                          // the slot is free again
  TemporaryFileSlot(const TemporaryFileSlot&) = delete;
  TemporaryFileSlot& operator=(const TemporaryFileSlot&) = delete;

 private:
  int index_ = -1;
};

// Unlinks every file the table holds now. Async-signal-safe: for a signal
// handler that is about to exit.
void RemoveTemporaryFiles();

}  // namespace host
