// Ctrl-C, SIGTERM and SIGHUP (a closed terminal or ssh session, taken as
// SIGTERM) during a render. The first signal only sets a flag:
// the render answers the module's progress calls with "interrupted", lets
// the frames in flight end through the module's cancel path, keeps every
// finished file and exits non-zero. A second signal exits at once, after
// stopping every child process (ffmpeg) and removing the temporary files
// being written (host/files/temporary_files.h), so that no partial file is
// left under any name and no child runs on.
#pragma once

#include <csignal>

namespace cli {

class InterruptSignals {
 public:
  // Installs the handlers for SIGINT, SIGTERM and SIGHUP; the previous ones come
  // back when this object ends. One instance at a time.
  InterruptSignals();
  ~InterruptSignals();
  InterruptSignals(const InterruptSignals&) = delete;
  InterruptSignals& operator=(const InterruptSignals&) = delete;

  // Whether a first signal arrived, and which (0 when none).
  static bool Requested();
  static int Signal();
};

}  // namespace cli
