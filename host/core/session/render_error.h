// The one error that opening and rendering an effect throw: a module that
// cannot be opened (not loadable, or failing global or parameter set-up), a
// frame the module refused, a sink of the render layer that could not take
// a frame. The message is for the user.
#pragma once

#include <stdexcept>
#include <string>

namespace host {

class RenderError : public std::runtime_error {
 public:
  // What the failure says about running the render again: a fault of the
  // module stays, a module that cannot be loaded or memory that ran out may
  // not (another machine, a later try).
  enum class Cause { kFault, kResources };

  explicit RenderError(const std::string& message, Cause cause = Cause::kFault)
      : std::runtime_error(message), cause_(cause) {}
  Cause cause() const { return cause_; }

 private:
  Cause cause_;
};

}  // namespace host
