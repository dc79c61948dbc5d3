/*
 * Turns the exception that ended a command into its exit status by testing its dynamic type
 * against groups of error classes. The tests run from usage mistakes through unrenderable input
 * and render errors to resource trouble, and the first match wins. What matches no group counts as
 * a fault. The overload for a held exception rethrows it to reach the same tests.
 */
#include "programs/orbulet/exit_status.h"

#include <new>
#include <system_error>

#include "host/core/pixels/memory_reach.h"
#include "host/files/atomic_file.h"
#include "host/files/companion_library.h"
#include "host/files/output_collisions.h"
#include "host/image_io/child_process.h"
#include "host/image_io/image_file.h"
#include "host/core/session/render_error.h"
#include "host/scene/scene_edits.h"
#include "host/scene/scene_error.h"
#include "programs/orbulet/command_error.h"

namespace cli {

// The casts are on pointers, so a type that does not match gives null instead of throwing.
ExitStatus ExitStatusOf(const std::exception& error) {
  // Outputs that would replace an input or each other, a scene refused for
  // what --set or --size changed in it: options to fix.
  if (dynamic_cast<const CommandError*>(&error) ||
      dynamic_cast<const host::OutputCollisionError*>(&error) ||
      dynamic_cast<const host::SceneEditError*>(&error)) {
    return kExitUsage;
  }
  if (dynamic_cast<const host::SceneError*>(&error) ||
      dynamic_cast<const host::ImageFileError*>(&error)) {
    return kExitCannotRender;
  }
  if (const auto* render = dynamic_cast<const host::RenderError*>(&error)) {
    // The type alone does not settle a RenderError: its cause separates a shortage worth retrying
    // from a fault.
    return render->cause() == host::RenderError::Cause::kResources ? kExitRetry : kExitFault;
  }
  // std::system_error also covers std::filesystem::filesystem_error, which derives from it.
  if (dynamic_cast<const host::FileWriteError*>(&error) ||
      dynamic_cast<const host::CompanionLibraryError*>(&error) ||
      dynamic_cast<const host::MemoryShortError*>(&error) ||
      dynamic_cast<const host::ChildProcessError*>(&error) ||
      dynamic_cast<const std::bad_alloc*>(&error) ||
      dynamic_cast<const std::system_error*>(&error)) {
    return kExitRetry;
  }
  return kExitFault;
}

ExitStatus ExitStatusOf(const std::exception_ptr& error) {
  // Rethrowing a null exception_ptr is not allowed, so success is answered first.
  if (!error) return kExitOk;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& thrown) {
    return ExitStatusOf(thrown);
  } catch (...) {
    // Something thrown that is not a std::exception has no type to sort by.
    return kExitFault;
  }
}
// This text repeats the numbers of the ExitStatus enum by hand, so a change to one needs the
// other.
const char* const kExitStatusTable =
    "Exit status:\n"
    "  0    done\n"
    "  1    a fault of the program or the module that no input explains\n"
    "  2    a usage mistake: unknown option or command, bad value (also one that --set or\n"
    "       --size puts in the scene), missing file on the command line\n"
    "  3    the scene or an input can never render: fix it, do not retry\n"
    "  4    I/O or resources: a file that cannot be written, no space, out of memory, a\n"
    "       missing tool or module: worth a retry, maybe on another machine\n"
    "  130  interrupted by SIGINT (Ctrl-C); 143 by SIGTERM or SIGHUP\n"
    "  141  a render stopped because its standard output was closed (a pipe's reader\n"
    "       ended)\n";

}  // namespace cli
