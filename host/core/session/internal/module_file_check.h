// A module file checked before the system loader maps it. The loader maps
// a shared library's segments straight from the file, so a file cut short
// (an interrupted copy, a full disk) passes dlopen and then kills the
// process with SIGBUS when a segment past the end is first touched. Reading
// the ELF header and its program and section tables up front turns that
// into an error naming the file.
#pragma once

#include <filesystem>
#include <string>

namespace host {

// Empty when the file is a 64-bit ELF shared object of this machine's byte
// order whose header, program headers, loaded segments and section table
// all lie within the file; otherwise what is wrong, for a message.
std::string ModuleFileProblem(const std::filesystem::path& path);

}  // namespace host
