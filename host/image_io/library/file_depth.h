// The world depth a file's channel format is read into, in one place for
// reading an image and for reading only its header: 8-bit files give an
// 8-bit world, other integer files a 16-bit world, half and float files a
// float world.
#pragma once

#include <OpenImageIO/typedesc.h>

#include "host/core/session/owned_world.h"

namespace host {

inline Depth DepthForFileFormat(OIIO_NAMESPACE::TypeDesc format) {
  if (format.basetype == OIIO_NAMESPACE::TypeDesc::UINT8 ||
      format.basetype == OIIO_NAMESPACE::TypeDesc::INT8) {
    return Depth::k8;
  }
  if (format.is_floating_point()) {
    return Depth::kFloat;
  }
  return Depth::k16;
}

}  // namespace host
