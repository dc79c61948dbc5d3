// The one error the render layer throws: a module that cannot be opened (not
// loadable, or failing global or parameter set-up), a frame the module
// refused, a sink that could not take a frame. The message is for the user.
#pragma once

#include <stdexcept>

namespace host {

class RenderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace host
