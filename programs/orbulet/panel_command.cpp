/*
 * Finds the preview's entry function in a companion library at run time, passes it the arguments
 * unchanged and returns its status.
 */
#include "programs/orbulet/panel_command.h"

#include <cstring>

#include "host/files/companion_library.h"
#include "programs/orbulet/preview/panel_library.h"

namespace cli {

int RunPanel(const std::string& module_path, const preview::PreviewOptions& options,
             std::ostream& out, std::ostream& err) {
  void* symbol = host::LoadCompanionEntry(preview::kPanelLibraryFileName, preview::kPanelEntry);
  preview::PanelEntry entry = nullptr;
  static_assert(sizeof(entry) == sizeof(symbol));
  // Copies the bits, as C++ does not guarantee a cast from void* to a function pointer.
  std::memcpy(&entry, &symbol, sizeof entry);
  return entry(module_path, options, out, err);
}

}  // namespace cli
