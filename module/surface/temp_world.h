// Owner of one temporary host world, made and disposed through the World
// Suites of the owning command. The destructor disposes whatever is held, so
// the world is released on every way out of a render, errors included.
#pragma once

#include "module/common/effect_call.h"
#include "sdk/effect_api.h"

namespace orbulet {

class TempWorld {
 public:
  explicit TempWorld(EffectCall& owner);
  ~TempWorld();
  TempWorld(const TempWorld&) = delete;
  TempWorld& operator=(const TempWorld&) = delete;

  // "ae32" through World Suite 2 (with the clear byte and the format), any
  // other format through World Suite 1 (DEEP_PIXELS for "ae16", CLEAR_PIXELS
  // when clear). A world already held is disposed first; if that fails its
  // code is returned and nothing new is made.
  PF_Err Create(A_long width, A_long height, PF_PixelFormat format, bool clear);
  // 0 and nothing called when no world is held.
  PF_Err Dispose();
  // The world when one is held and it has pixels, else null.
  PF_EffectWorld* world();

 private:
  bool allocated_ = false;
  EffectCall& owner_;
  PF_EffectWorld world_{};
  PF_PixelFormat pixel_format_ = PF_PixelFormat_INVALID;
};

// Makes the frame's field: a world of the output's size filled with -0.2f.
// Returns the host's error, or PF_Err_OUT_OF_MEMORY for a world without
// pixels; on any failure the world is disposed before returning.
PF_Err CreateFieldBuffer(EffectCall& call, TempWorld& world);

}  // namespace orbulet
