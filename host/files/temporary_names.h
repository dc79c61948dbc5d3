// The names of the temporary files and folders this program makes, which
// hold the machine and the PID of the process writing them, so that a later
// run can tell the leftovers of a killed one (its PID gone) from files that
// a live process is still writing:
//
//   .orbulet-MACHINE-PID-N.tmp          a file being written (atomic_file.h)
//   .orbulet-MACHINE-PID-videoN.EXT     a video being encoded
//   orbulet-MACHINE-PID-XXXXXX          a private folder (private_temporary_folder.h)
//
// MACHINE is this machine's host name (letters, digits, '.', '_' and '-'
// only, at most 64 of them) and 8 hex digits from the kernel's boot id and
// this process's PID namespace. A PID means something only where it was
// counted: a folder shared by the machines of a render farm (NFS), or by
// containers of one machine, holds names whose PIDs belong to other
// machines, boots or namespaces, and those are never judged gone here.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace host {

// "HOST-1a2b3c4d", the same for every process of this boot and PID
// namespace; computed once.
const std::string& MachineTag();

// The names, without a folder. `counter` tells a process's own names apart.
std::string TemporaryFileName(pid_t writer, unsigned long counter);
// `extension` with its dot (".mp4"): ffmpeg picks the container by it.
std::string TemporaryVideoName(pid_t writer, unsigned long counter,
                               const std::string& extension);
// For mkdtemp: ends in XXXXXX.
std::string PrivateFolderTemplate(pid_t writer);

// The PID that wrote a file or folder of that name, when it is a name above
// made on this machine (this boot, this PID namespace); nothing for every
// other name.
std::optional<pid_t> WriterOfTemporaryFile(std::string_view name);
std::optional<pid_t> WriterOfPrivateFolder(std::string_view name);

}  // namespace host
