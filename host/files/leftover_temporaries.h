// What runs of this machine that were killed (SIGKILL, a crash, a power
// cut) left behind: their temporary files in the folders they wrote to and
// their private folders in the system's temporary folder. A later run
// removes them, but only what is certainly a leftover: a name of this
// program's temporary pattern made on this machine (temporary_names.h), a
// regular file or a folder (never a link) of this user, whose writer's PID
// is gone. A name from another machine sharing the folder, from before a
// reboot, or from a PID still running is left alone.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <vector>

namespace host {

// Whether no process with this PID runs (in this PID namespace).
bool ProcessIsGone(pid_t pid);

// The leftover temporary files and videos directly in `folder`; how many
// were removed. A folder that cannot be read is skipped.
int RemoveLeftoverFiles(const std::filesystem::path& folder);
// The leftover private folders directly in `folder`, with all they hold.
int RemoveLeftoverPrivateFolders(const std::filesystem::path& folder);

// Both: the files in each of `folders` (the folders a render writes to) and
// the private folders in the system's temporary folder. Never throws: a
// leftover that stays is no reason to refuse a render.
void RemoveLeftoverTemporaries(const std::vector<std::filesystem::path>& folders) noexcept;

}  // namespace host
