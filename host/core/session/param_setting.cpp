/*
 * Passes one setting on to the store: a keyframed one as a whole list, any other through the
 * setter that fits the parameter's type.
 */
#include "host/core/session/param_setting.h"

#include <stdexcept>

namespace host {

void ApplyParamSetting(ParamStore& store, const ParamDefinitions& definitions,
                       const ParamSetting& setting) {
  if (setting.keyframed) {
    // The store checks the index itself, and takes an empty list as a wish for the default.
    store.SetKeyframes(setting.index, setting.keys);
    return;
  }
  if (!definitions.Contains(setting.index) || setting.keys.empty()) {
    throw std::invalid_argument(setting.key + ": parameter " + std::to_string(setting.index) +
                                " has no value to set or is not in the module's set");
  }
  const ParamValue& value = setting.keys.front().value;
  switch (definitions.at(setting.index).param_type) {
    case PF_Param_POINT:
      store.SetPoint(setting.index, value.x, value.y);
      break;
    case PF_Param_COLOR:
      store.SetColorFloat(setting.index, value.color);
      break;
    // A type without a value, such as a layer, lands here too, and SetValue throws for it.
    default:
      store.SetValue(setting.index, value.x);
      break;
  }
}

}  // namespace host
