/*
 * Loads the module, sends it the About command and turns the reply into plain text, which RunAbout
 * prints with one more line break.
 */
#include "programs/orbulet/about_command.h"

#include <algorithm>

#include "host/render/effect_instance.h"

namespace cli {

std::string AboutText(const std::string& module_path) {
  host::EffectInstance host(module_path);
  const host::CommandResult about = host.session().About();
  if (about.error != PF_Err_NONE) {
    throw host::RenderError("the module answered About with error " + std::to_string(about.error));
  }
  // The message sits in a fixed-size array, so the search ends at the array's end when it holds no
  // NUL.
  std::string text(about.out_data.return_msg,
                   std::find(std::begin(about.out_data.return_msg),
                             std::end(about.out_data.return_msg), '\0'));
  std::replace(text.begin(), text.end(), '\r', '\n');
  return text;
}

int RunAbout(const std::string& module_path, std::ostream& out) {
  out << AboutText(module_path) << "\n";
  return 0;
}

}  // namespace cli
