// The panel in a shared object of its own: the web server and the TLS and
// compression libraries it links take a tenth of the command's start-up to
// load and initialise, so `orbulet preview` loads them when it starts and
// every other command never does. The shared object holds the panel and
// the host code it runs on, and reports its errors itself: nothing thrown
// crosses into the command.
#pragma once

#include <ostream>
#include <string>

#include "programs/orbulet/preview/preview_command.h"

namespace preview {

// Serves the panel (RunPreview); an error that ends it is written to `err`
// as "orbulet: ..." and its exit status returned.
using PanelEntry = int (*)(const std::string& module_path, const PreviewOptions& options,
                           std::ostream& out, std::ostream& err);

// The shared object's file name (beside the program, or in lib/orbulet/
// when installed), and the one function it exports.
inline constexpr const char* kPanelLibraryFileName = "orbulet_panel.so";
inline constexpr const char* kPanelEntry = "OrbuletPanel";

}  // namespace preview
