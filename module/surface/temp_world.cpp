#include "module/surface/temp_world.h"

#include "module/surface/field_buffer.h"

namespace orbulet {
namespace {

// The 8-bit pixel whose four bytes, in memory order (alpha, red, green,
// blue), are those of the little-endian float kFieldEmpty (0xBE4CCCCD).
constexpr PF_Pixel kFieldEmptyPixel{0xCD, 0xCC, 0x4C, 0xBE};

}  // namespace

TempWorld::TempWorld(EffectCall& owner) : owner_(owner) {}

TempWorld::~TempWorld() { Dispose(); }

PF_Err TempWorld::Create(A_long width, A_long height, PF_PixelFormat format,
                         bool clear) {
  if (PF_Err err = Dispose()) return err;
  PF_ProgPtr effect_ref = owner_.in_data->effect_ref;
  PF_Err err;
  if (format == PF_PixelFormat_ARGB128) {
    err = owner_.suites.World2().PF_NewWorld(
        effect_ref, width, height, static_cast<PF_Boolean>(clear), format,
        &world_);
  } else {
    A_long flags = 0;
    if (format == PF_PixelFormat_ARGB64) flags |= PF_NewWorldFlag_DEEP_PIXELS;
    if (clear) flags |= PF_NewWorldFlag_CLEAR_PIXELS;
    err = owner_.suites.World1().new_world(effect_ref, width, height, flags,
                                           &world_);
  }
  if (err == PF_Err_NONE) {
    allocated_ = true;
    pixel_format_ = format;
  }
  return err;
}

PF_Err TempWorld::Dispose() {
  if (!allocated_) return PF_Err_NONE;
  PF_ProgPtr effect_ref = owner_.in_data->effect_ref;
  // Cleared before the host is called, so that even a suite that cannot be
  // acquired (raised as an error) leaves nothing to dispose a second time.
  allocated_ = false;
  PF_EffectWorld world = world_;
  world_ = PF_EffectWorld{};
  if (pixel_format_ == PF_PixelFormat_ARGB128) {
    return owner_.suites.World2().PF_DisposeWorld(effect_ref, &world);
  }
  return owner_.suites.World1().dispose_world(effect_ref, &world);
}

PF_EffectWorld* TempWorld::world() {
  return allocated_ && world_.data != nullptr ? &world_ : nullptr;
}

PF_Err CreateFieldBuffer(EffectCall& call, TempWorld& world) {
  const PF_EffectWorld& output = *call.output;
  PF_Err err = world.Create(output.width, output.height,
                            PF_PixelFormat_ARGB32, false);
  if (err != PF_Err_NONE) return err;
  if (world.world() == nullptr) {
    world.Dispose();
    return PF_Err_OUT_OF_MEMORY;
  }
  err = call.in_data->utils->fill(call.in_data->effect_ref, &kFieldEmptyPixel,
                                  nullptr, world.world());
  if (err != PF_Err_NONE) world.Dispose();
  return err;
}

}  // namespace orbulet
