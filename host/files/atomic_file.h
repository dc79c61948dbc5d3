// Writes a file so that its final name only ever shows a complete file: the
// bytes go to a temporary file in the same folder (hidden, named after this
// machine, this process and a counter, so that two processes writing into
// one folder never share one: temporary_names.h), which is renamed over the final name once every byte is
// written and the file closed. A failure removes the temporary file and
// leaves whatever was under the final name untouched; two processes writing
// the same name leave one of their files, complete.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <vector>

namespace host {

class FileWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws FileWriteError naming the file and the system's reason (no space
// left, permission denied, read-only file system, is a directory, file name
// too long, ...). `mode`: the file's permission bits, set exactly (a file that
// replaces another keeps that one's); by default a new file's, 0666 less the
// umask.
void WriteFileAtomically(const std::filesystem::path& path,
                         const std::vector<unsigned char>& bytes,
                         std::optional<unsigned> mode = std::nullopt);

// The folder a file goes into, made when missing. Throws FileWriteError.
void MakeParentFolder(const std::filesystem::path& path);

}  // namespace host
