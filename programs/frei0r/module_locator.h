// Where the filter finds the effect module. The filter is only an adapter:
// the module is the separate library every host here loads, so the filter
// looks for it
//   1. beside itself: the build tree puts both into build/<preset>/bin/;
//   2. where an install puts it relative to the filter: the filter in
//      <prefix>/lib/frei0r-1/, the module in <prefix>/lib/orbulet/;
//   3. at the install path configured at build time, then in the .deb's
//      /usr/lib/orbulet/ and a default install's /usr/local/lib/orbulet/,
//      for a copy of the filter placed in a frei0r folder of its own
//      (~/.frei0r-1/lib/).
// A filter that finds none still loads: its instances pass frames through
// and say where it looked.
// A symbolic link to the filter counts from the file it points to.
#pragma once

#include <filesystem>
#include <vector>

namespace orbulet_frei0r {

// The filter's own library file, as the loader mapped it, links resolved.
std::filesystem::path FilterFile();

// The module files to try, in order, for a filter at `filter_file`.
std::vector<std::filesystem::path> ModuleCandidates(const std::filesystem::path& filter_file);

}  // namespace orbulet_frei0r
