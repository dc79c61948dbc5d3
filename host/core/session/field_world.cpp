/*
 * Finds the temporary world that matches the frame's output in size at 8 bits, and reads its
 * four-byte pixels as floats. The world found belongs to the frame, so the pointer must not
 * outlive it.
 */
#include "host/core/session/field_world.h"

#include <cstring>

#include "host/core/session/session.h"

namespace host {

const OwnedWorld* FieldWorldOf(const FrameResult& frame) {
  for (const OwnedWorld& world : frame.temporary_worlds) {
    if (world.depth() == Depth::k8 && world.width() == frame.output.width() &&
        world.height() == frame.output.height()) {
      return &world;
    }
  }
  return nullptr;
}

float FieldValueAt(const OwnedWorld& field, A_long x, A_long y) {
  float value;
  // Copies the bytes, as reading a pixel through a float pointer would break the aliasing rules.
  std::memcpy(&value, &field.Pixel8(x, y), sizeof value);
  return value;
}

FieldImage ReadField(const OwnedWorld& field) {
  FieldImage image{field.width(), field.height(), {}};
  image.values.reserve(static_cast<std::size_t>(image.width) * image.height);
  for (A_long y = 0; y < image.height; ++y) {
    for (A_long x = 0; x < image.width; ++x) {
      image.values.push_back(FieldValueAt(field, x, y));
    }
  }
  return image;
}

}  // namespace host
