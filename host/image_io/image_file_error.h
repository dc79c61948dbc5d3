// The one error the image functions throw, in a header of its own so that
// the separately loaded image library throws the type its callers catch.
#pragma once

#include <stdexcept>

namespace host {

class ImageFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace host
