// The one error a scene file is refused with. Its message starts with the
// key where the fault is ("params.\"Radius X\"", "lights[1].type") and, where
// there is a choice, lists what is accepted.
#pragma once

#include <stdexcept>
#include <string>

namespace host {

class SceneError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace host
