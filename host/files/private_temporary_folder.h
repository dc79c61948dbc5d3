// One folder of this process's own for the files it makes only to read them
// back (a picture extracted from a video, a probe's report): made on first
// use in the system's temporary folder, readable by this user alone, and
// removed with everything in it when the process exits normally (a later
// run removes it when this one was killed: leftover_temporaries.h).
#pragma once

#include <filesystem>

namespace host {

// The system's temporary folder as the process was told it: TMPDIR when
// set, else /tmp. Throws std::runtime_error saying what to do when TMPDIR
// is empty or names no folder, rather than a bare filesystem error.
std::filesystem::path SystemTemporaryFolder();

// The folder, made on the first call (thread-safe). Throws
// std::runtime_error saying what to do when TMPDIR names no usable folder
// or the folder cannot be made.
const std::filesystem::path& PrivateTemporaryFolder();

}  // namespace host
