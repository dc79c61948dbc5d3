#include "module/light/host_lights.h"

#include "module/common/host_maths.h"
#include "module/common/units.h"

namespace orbulet {

namespace {

// A feather below 1 % is read as 1 %, so the spot's inner cone is always a
// little narrower than its outer one and the smooth step never divides by 0.
constexpr double kMinConeFeather = 1.0;

// Every composition value is read after expressions at the composition time.
constexpr A_Boolean kAfterExpressions = 0;

// Reads one stream of a light layer; false on a host error.
bool ReadStream(const AEGP_StreamSuite4& streams, AEGP_LayerH layer,
                AEGP_LayerStream stream, const A_Time& comp_time,
                AEGP_StreamVal2& value) {
  AEGP_StreamType type = AEGP_StreamType_NO_DATA;
  return streams.AEGP_GetLayerStreamValue(layer, stream,
                                          AEGP_LTimeMode_CompTime, &comp_time,
                                          kAfterExpressions, &value,
                                          &type) == A_Err{0};
}

bool IsKnownLightType(AEGP_LightType type) {
  return type == AEGP_LightType_PARALLEL || type == AEGP_LightType_SPOT ||
         type == AEGP_LightType_POINT || type == AEGP_LightType_AMBIENT;
}

LightKind KindOf(AEGP_LightType type) {
  switch (type) {
    case AEGP_LightType_SPOT:
      return LIGHT_SPOT;
    case AEGP_LightType_POINT:
      return LIGHT_POINT;
    default:
      return LIGHT_DISTANT;
  }
}

// Offers one light layer to the model; false on a host error.
bool OfferLightLayer(EffectCall& call, LightingModel& model, AEGP_LayerH layer,
                     AEGP_LightType type, const A_Time& comp_time) {
  const HostMaths maths = HostMathsOf(*call.in_data);

  A_Matrix4 m{};
  if (call.suites.Layer().AEGP_GetLayerToWorldXformFromView(
          layer, &comp_time, &comp_time, &m) != 0) {
    return false;
  }
  // Divide out the scale of the light's chain of parents, which shows as the
  // length of the matrix's first column.
  const double unscale =
      1.0 / maths.sqrt((m.mat[0][0] * m.mat[0][0] + m.mat[1][0] * m.mat[1][0]) +
                       m.mat[2][0] * m.mat[2][0]);
  m.mat[2][0] = m.mat[2][0] * unscale;
  m.mat[3][0] = m.mat[3][0] * unscale;

  const AEGP_StreamSuite4& streams = call.suites.Stream();
  AEGP_StreamVal2 value{};
  if (!ReadStream(streams, layer, AEGP_LayerStream_INTENSITY, comp_time, value)) {
    return false;
  }
  const double intensity = value.one_d * kPercent;
  if (!ReadStream(streams, layer, AEGP_LayerStream_COLOR, comp_time, value)) {
    return false;
  }
  const RgbColor color{value.color.red * intensity,
                       value.color.green * intensity,
                       value.color.blue * intensity};

  if (type == AEGP_LightType_AMBIENT) {
    model.AddAmbientLight(color);
    return true;
  }

  // Composition z points away from the viewer, the shading frame's toward
  // it. The direction is the reverse of the layer's z axis: back to the light.
  LightDescriptor light{};
  light.kind = KindOf(type);
  light.color = color;
  light.position = Vector3{m.mat[3][0], m.mat[3][1], -m.mat[3][2]};
  light.direction = Vector3{-m.mat[2][0], -m.mat[2][1], m.mat[2][2]};

  if (type == AEGP_LightType_SPOT) {
    if (!ReadStream(streams, layer, AEGP_LayerStream_CONE_ANGLE, comp_time,
                    value)) {
      return false;
    }
    const double half_angle = value.one_d * 0.5 * kRadiansPerDegree;
    if (!ReadStream(streams, layer, AEGP_LayerStream_CONE_FEATHER, comp_time,
                    value)) {
      return false;
    }
    const double feather =
        (value.one_d < kMinConeFeather ? kMinConeFeather : value.one_d) *
        kPercent;
    light.cone_inner_cos = maths.cos((1.0 - feather) * half_angle);
    light.cone_outer_cos = maths.cos(half_angle);
  }
  model.AddLight(light);
  return true;
}

// Walks the composition's layers; false as soon as the host reports an error
// or the composition holds nothing but the effect's layer.
bool WalkComposition(EffectCall& call, LightingModel& model, A_long time,
                     A_u_long time_scale) {
  const PF_ProgPtr effect_ref = call.in_data->effect_ref;
  const AEGP_PFInterfaceSuite1& effect = call.suites.PFInterface();

  // Before the composition starts there is nothing earlier to light it.
  A_Time comp_time{};
  if (effect.AEGP_ConvertEffectToCompTime(effect_ref, time < 0 ? 0 : time,
                                          time_scale, &comp_time) != 0) {
    return false;
  }
  AEGP_LayerH effect_layer = nullptr;
  if (effect.AEGP_GetEffectLayer(effect_ref, &effect_layer) != 0 ||
      effect_layer == nullptr) {
    return false;
  }
  const AEGP_LayerSuite5& layers = call.suites.Layer();
  AEGP_CompH comp = nullptr;
  if (layers.AEGP_GetLayerParentComp(effect_layer, &comp) != 0 ||
      comp == nullptr) {
    return false;
  }
  A_long count = 0;
  if (layers.AEGP_GetCompNumLayers(comp, &count) != 0 || count <= 1) {
    return false;
  }

  for (A_long index = 0; index < count; ++index) {
    AEGP_LayerH layer = nullptr;
    if (layers.AEGP_GetCompLayerByIndex(comp, index, &layer) != 0) return false;
    if (layer == nullptr) continue;

    A_Boolean active = 0;
    if (layers.AEGP_IsVideoActive(layer, AEGP_LTimeMode_CompTime, &comp_time,
                                  &active) != 0) {
      return false;
    }
    if (!active) continue;
    AEGP_ObjectType object = AEGP_ObjectType_AV;
    if (layers.AEGP_GetLayerObjectType(layer, &object) != 0) return false;
    if (object != AEGP_ObjectType_LIGHT) continue;
    AEGP_LightType type = AEGP_LightType_PARALLEL;
    if (call.suites.Light().AEGP_GetLightType(layer, &type) != 0) return false;
    if (!IsKnownLightType(type)) continue;

    if (!OfferLightLayer(call, model, layer, type, comp_time)) return false;
  }
  return true;
}

}  // namespace

bool GatherHostLights(EffectCall& call, LightingModel& model, A_long time,
                      A_u_long time_scale) {
  if (!WalkComposition(call, model, time, time_scale)) return false;
  // A light that took no entry (zero intensity, or beyond the table) still
  // means the composition is lit by its own lights.
  return model.ambient_seen() || model.offer_count() > 0;
}

}  // namespace orbulet
