/*
 * Prints the program's version before it opens the module, so a failed load still leaves that line
 * on out, while the reason goes to err and the exception picks the exit status.
 */
#include "programs/orbulet/version_command.h"

#include <exception>

#include "host/render/effect_instance.h"
#include "programs/orbulet/exit_status.h"

namespace cli {

const char* const kProgramVersion = ORBULET_VERSION;

namespace {

// my_version's fields: bits 19-21 version, 15-18 subversion, 11-14 fix,
// 9-10 stage, 0-8 build.
std::string VersionText(A_u_long version) {
  static const char* const kStages[] = {"development", "alpha", "beta", "release"};
  const unsigned stage = (version >> 9) & 3u;
  std::string text = std::to_string((version >> 19) & 7u) + "." +
                     std::to_string((version >> 15) & 15u) + "." +
                     std::to_string((version >> 11) & 15u);
  // Stage 3 is a release and adds no word: 820737 gives "1.9.0 (build 1)", and the same fields
  // with stage 2 give "1.9.0 beta (build 1)".
  if (stage != 3u) text += std::string(" ") + kStages[stage];
  return text + " (build " + std::to_string(version & 511u) + ")";
}

}  // namespace

int RunVersion(const std::string& module_path, std::ostream& out, std::ostream& err) {
  out << "orbulet " << kProgramVersion << "\n";
  try {
    const host::EffectInstance host(module_path);
    out << "module " << module_path << ": " << VersionText(host.module_version()) << "\n";
  } catch (const std::exception& error) {
    err << "orbulet: " << error.what() << "\n";
    return ExitStatusOf(error);
  }
  return kExitOk;
}

}  // namespace cli
