// The panel's static files (HTML, CSS, JavaScript), compiled into the
// program from programs/orbulet/preview/web so that it serves them from its own data
// and never needs a network or an install step.
#pragma once

#include <string_view>

namespace preview {

struct WebAsset {
  std::string_view path;  // "index.html", "controls.js", ...
  std::string_view content_type;
  std::string_view body;
};

// Null for a path that is not one of the files.
const WebAsset* FindWebAsset(std::string_view path);

}  // namespace preview
