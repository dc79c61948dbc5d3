// Host-internal: the function tables the host hands the module.
#pragma once

#include "sdk/effect_api.h"

namespace host {

const SPBasicSuite& BasicSuiteTable();
const PF_InteractCallbacks& InteractCallbacksTable();
const PF_UtilCallbacks& UtilCallbacksTable();
const PF_PreRenderCallbacks& PreRenderCallbacksTable();
const PF_SmartRenderCallbacks& SmartRenderCallbacksTable();
const PF_WorldSuite1& WorldSuite1Table();
const PF_WorldSuite2& WorldSuite2Table();
const PF_ParamUtilsSuite2& ParamUtilsSuiteTable();
const PF_ColorParamSuite1& ColorParamSuiteTable();
// The pixels library's float iteration, with the call logged.
const PF_IterateFloatSuite1& LoggedIterateFloatSuiteTable();

}  // namespace host
