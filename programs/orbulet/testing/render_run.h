// Test helper: `orbulet render` run in-process on the built module, with
// what it printed, and a written file's bytes.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "programs/orbulet/render_command.h"

namespace cli::testing {

struct RunResult {
  int status = 0;
  std::string out;
  std::string err;
};

inline RunResult Render(const RenderOptions& options) {
  std::ostringstream out;
  std::ostringstream err;
  const int status = RunRender(ORBULET_MODULE_PATH, options, out, err);
  return {status, out.str(), err.str()};
}

inline std::string Contents(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace cli::testing
