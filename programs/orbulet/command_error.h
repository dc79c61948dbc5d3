// A failure the command reports to the user (and exits non-zero on).
#pragma once

#include <stdexcept>

namespace cli {

class CommandError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace cli
