// Positions of the effect's parameters in the host's parameter list. This is
// what checkout_param and the parameter array take; the disk ids under which
// projects store the values are a different numbering (see param_set.cpp).
#pragma once

namespace orbulet {

enum ParamIndex : int {
  PARAM_INPUT = 0,  // the layer the effect is applied to, supplied by the host
  PARAM_RADIUS_X,
  PARAM_RADIUS_Y,
  PARAM_PRODUCER,
  PARAM_DIRECTION,
  PARAM_VELOCITY,
  PARAM_BIRTH_RATE,
  PARAM_LONGEVITY,
  PARAM_GRAVITY,
  PARAM_RESISTANCE,
  PARAM_EXTRA,
  PARAM_ANIMATION,
  PARAM_BLOB_INFLUENCE,
  PARAM_INFLUENCE_MAP,
  PARAM_BLOB_BIRTH_SIZE,
  PARAM_BLOB_DEATH_SIZE,
  PARAM_LIGHT_GROUP,
  PARAM_LIGHT_USING,
  PARAM_LIGHT_INTENSITY,
  PARAM_LIGHT_COLOR,
  PARAM_LIGHT_TYPE,
  PARAM_LIGHT_HEIGHT,
  PARAM_LIGHT_POSITION,
  PARAM_LIGHT_DIRECTION,
  PARAM_LIGHT_GROUP_END,
  PARAM_SHADING_GROUP,
  PARAM_AMBIENT,
  PARAM_DIFFUSE,
  PARAM_SPECULAR,
  PARAM_ROUGHNESS,
  PARAM_METAL,
  PARAM_MATERIAL_OPACITY,
  PARAM_SHADING_GROUP_END,
  PARAM_COUNT  // 33
};

static_assert(PARAM_COUNT == 33);
static_assert(PARAM_LIGHT_USING == 17 && PARAM_MATERIAL_OPACITY == 31);

}  // namespace orbulet
