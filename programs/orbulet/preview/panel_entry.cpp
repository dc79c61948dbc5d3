// The one export of orbulet_panel.so (programs/orbulet/preview/panel_library.h).
#include <exception>
#include <new>

#include "programs/orbulet/exit_status.h"
#include "programs/orbulet/preview/panel_library.h"

extern "C" __attribute__((visibility("default"))) int OrbuletPanel(
    const std::string& module_path, const preview::PreviewOptions& options, std::ostream& out,
    std::ostream& err) {
  // The static type check that the command calls what is exported here.
  [[maybe_unused]] constexpr preview::PanelEntry kThisEntry = &OrbuletPanel;
  try {
    return preview::RunPreview(module_path, options, out);
  } catch (const std::bad_alloc&) {
    err << "orbulet: out of memory (close other programs or use a smaller layer)\n";
    return cli::kExitRetry;
  } catch (const std::exception& error) {
    err << "orbulet: " << error.what() << "\n";
    return cli::ExitStatusOf(error);
  }
}
