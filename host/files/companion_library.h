// Shared objects that come with the programs and are loaded only by the
// commands that need them, so that the others never pay for loading and
// relocating the libraries those pull in: beside the program in the build
// folder, or in the install folder of the programs' own shared objects
// (../lib/orbulet/ from bin/ unless configured otherwise in
// cmake/BuildFacts.cmake).
#pragma once

#include <filesystem>
#include <stdexcept>

namespace host {

// Whatever could not be loaded, said with the file and the reason.
class CompanionLibraryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where `file_name` is looked for from the program (or shared object) this
// code is linked into: beside it, else in the install folder when it is
// there.
std::filesystem::path CompanionLibraryPath(const char* file_name);

// Loads the shared object (never unloaded: what it hands out stays valid
// until the program ends) and returns the address of its exported `entry`.
// Throws CompanionLibraryError.
void* LoadCompanionEntry(const char* file_name, const char* entry);

}  // namespace host
