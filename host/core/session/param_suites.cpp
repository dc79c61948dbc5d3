// "PF Param Utils Suite" 2 and "PF ColorParamSuite" 1.
#include "host/core/session/internal/call_state.h"
#include "host/core/session/internal/guarded_callback.h"
#include "host/core/session/internal/host_tables.h"
#include "host/core/session/internal/pixel_values.h"

namespace host {
namespace {

// Records how the parameter is to be shown; the definition's value is not
// taken over.
PF_Err UpdateParamUI(PF_ProgPtr effect_ref, PF_ParamIndex index, const PF_ParamDef* def) {
  CallState& state = StateOf(effect_ref);
  CallRecord record;
  record.kind = CallKind::kUpdateParamUI;
  record.index = index;
  const Injection fault = state.fault_points.HostCall("PF_UpdateParamUI", kErrorWays);
  if (def == nullptr) {
    record.result = PF_Err_BAD_CALLBACK_PARAM;
  } else if (index < 0 || index >= state.params.size()) {
    record.result = PF_Err_INVALID_INDEX;
  } else if (fault.error_now()) {
    record.result = fault.code;
  } else {
    record.result = fault.After(PF_Err_NONE);
    record.ui_flags = def->ui_flags;
    record.flags = def->flags;
    state.params.SetUiState(index, {def->ui_flags, def->flags, true});
  }
  return state.log.Add(std::move(record));
}

// The colour behind a record: a checked-out record shows its parameter at its
// checkout's time, a record of the command's parameter array the parameter
// at the call's time; any other record only has its 8-bit value.
PF_Err FloatColorFromColorDef(PF_ProgPtr effect_ref, const PF_ParamDef* color_def,
                              PF_PixelFloat* color) {
  CallState& state = StateOf(effect_ref);
  CallRecord record;
  record.kind = CallKind::kFloatColor;
  record.index = -1;
  const Injection fault =
      state.fault_points.HostCall("PF_GetFloatingPointColorFromColorDef", kErrorWays);
  if (color_def == nullptr || color == nullptr || color_def->param_type != PF_Param_COLOR) {
    record.result = PF_Err_BAD_CALLBACK_PARAM;
  } else if (fault.error_now()) {
    record.result = fault.code;
  } else {
    record.result = fault.After(PF_Err_NONE);
    std::optional<CallState::CheckedOut> source;
    {
      std::lock_guard lock(state.checkout_mutex);
      if (auto found = state.checked_out.find(color_def); found != state.checked_out.end()) {
        source = found->second;
      }
    }
    const PF_ParamDef* first = state.param_records.data();
    if (!source && color_def >= first && color_def < first + state.param_records.size()) {
      source = CallState::CheckedOut{static_cast<PF_ParamIndex>(color_def - first),
                                     state.SecondsOf(state.current_time, state.settings.rate.scale)};
    }
    if (source) {
      record.index = source->index;
      *color = state.params.FloatColorAt(source->index, source->seconds);
    } else {
      *color = FloatOf(color_def->u.cd.value);
    }
  }
  return state.log.Add(std::move(record));
}

constexpr PF_ParamUtilsSuite2 kParamUtilsSuite = {Guarded<UpdateParamUI>};
constexpr PF_ColorParamSuite1 kColorParamSuite = {Guarded<FloatColorFromColorDef>};

}  // namespace

const PF_ParamUtilsSuite2& ParamUtilsSuiteTable() { return kParamUtilsSuite; }
const PF_ColorParamSuite1& ColorParamSuiteTable() { return kColorParamSuite; }

}  // namespace host
