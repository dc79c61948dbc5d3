// The exit statuses of every orbulet command, by cause, so that a script or
// a render farm can tell a job to fix from one worth running again:
//
//   0    done
//   1    a fault of the program or the module that no input explains
//   2    a usage mistake: unknown option or command, bad value (also one
//        that --set or --size puts in the scene), missing file named on the
//        command line
//   3    the scene or an input can never render: fix it, do not retry
//   4    I/O or resources: a file that cannot be written, no space, out of
//        memory, a missing tool or module: worth a retry, maybe elsewhere
//   130  interrupted by SIGINT (Ctrl-C), 143 by SIGTERM or SIGHUP: 128 + the
//        signal
//   141  a render stopped because its standard output was closed (128 +
//        SIGPIPE, as a shell shows a command that SIGPIPE ended)
#pragma once

#include <exception>

namespace cli {

enum ExitStatus : int {
  kExitOk = 0,
  kExitFault = 1,
  kExitUsage = 2,
  kExitCannotRender = 3,
  kExitRetry = 4,
};

// 128 + signal, as shells report a process ended by a signal.
constexpr int ExitStatusOfSignal(int signal) { return 128 + signal; }

// The status an error that ended a command stands for, from its type:
// CommandError, OutputCollisionError and SceneEditError (a --set or --size
// the scene refuses) are usage mistakes; SceneError and ImageFileError a
// scene or input that can never render; FileWriteError, ChildProcessError, a
// shared object of the command's that cannot be loaded, memory,
// system errors and a RenderError of cause kResources are worth a retry;
// any other exception is a fault.
ExitStatus ExitStatusOf(const std::exception& error);
// The same for an error held as thrown (a render's outcome); kExitOk for null.
ExitStatus ExitStatusOf(const std::exception_ptr& error);

// The table above, for --help and the README.
extern const char* const kExitStatusTable;

}  // namespace cli
