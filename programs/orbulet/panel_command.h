// `orbulet preview`, run from the panel's shared object, loaded only now.
#pragma once

#include <ostream>
#include <string>

#include "programs/orbulet/preview/preview_command.h"

namespace cli {

// Loads orbulet_panel.so and serves the panel until the process is stopped;
// the panel's error, if any, is written to `err` and its status returned.
// Throws host::CompanionLibraryError when the shared object cannot be
// loaded.
int RunPanel(const std::string& module_path, const preview::PreviewOptions& options,
             std::ostream& out, std::ostream& err);

}  // namespace cli
