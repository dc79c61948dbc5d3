#include "module/effect/light_params_ui.h"

#include "module/common/light_choices.h"

namespace orbulet {
namespace {

// Kinds whose controls have no twirly to collapse.
bool HasNoTwirly(PF_ParamType kind) {
  switch (kind) {
    case PF_Param_LAYER:
    case PF_Param_CHECKBOX:
    case PF_Param_COLOR:
    case PF_Param_POINT:
    case PF_Param_POPUP:
    case PF_Param_ARBITRARY_DATA:
    case PF_Param_PATH:
      return true;
    default:
      return false;
  }
}

PF_Err UpdateParamUI(EffectCall& call, ParamIndex index,
                     const PF_ParamDef& def) {
  return call.suites.ParamUtils().PF_UpdateParamUI(call.in_data->effect_ref,
                                                   index, &def);
}

}  // namespace

PF_Err EnableParam(EffectCall& call, ParamIndex index) {
  PF_ParamDef copy = *call.params[index];
  copy.ui_flags &= ~PF_PUI_DISABLED;
  return UpdateParamUI(call, index, copy);
}

PF_Err DisableParam(EffectCall& call, ParamIndex index) {
  PF_ParamDef copy = *call.params[index];
  copy.ui_flags |= PF_PUI_DISABLED;
  // A greyed slider or angle is also folded away.
  if (!HasNoTwirly(copy.param_type)) copy.flags |= PF_ParamFlag_COLLAPSE_TWIRLY;
  return UpdateParamUI(call, index, copy);
}

PF_Err UpdateLightParamsUI(EffectCall& call) {
  const A_long using_choice = call.params[PARAM_LIGHT_USING]->u.pd.value;
  const A_long type_choice = call.params[PARAM_LIGHT_TYPE]->u.pd.value;
  if (using_choice != kUsingEffectLight) {
    // The composition's lights replace every control of the effect light.
    PF_Err err = PF_Err_NONE;
    for (int index = PARAM_LIGHT_INTENSITY; index <= PARAM_LIGHT_DIRECTION;
         ++index) {
      err = DisableParam(call, static_cast<ParamIndex>(index));
    }
    return err;
  }
  EnableParam(call, PARAM_LIGHT_INTENSITY);
  EnableParam(call, PARAM_LIGHT_COLOR);
  EnableParam(call, PARAM_LIGHT_TYPE);
  EnableParam(call, PARAM_LIGHT_HEIGHT);
  // A distant light has a direction and no position; a point light the
  // reverse.
  if (type_choice == kLightTypeDistant) {
    DisableParam(call, PARAM_LIGHT_POSITION);
    return EnableParam(call, PARAM_LIGHT_DIRECTION);
  }
  EnableParam(call, PARAM_LIGHT_POSITION);
  return DisableParam(call, PARAM_LIGHT_DIRECTION);
}

}  // namespace orbulet
