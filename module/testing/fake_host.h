// A minimal host for the host-interface unit tests: one command's records
// with callbacks and suites whose answers each test sets, and a record of
// what the module asked. It answers only what these tests need; anything it
// does not know (an iterate, a new world) is out of its scope, and tests that
// need a whole render use the host core instead (tests/module_on_host/).
// It counts every suite the module takes, gives back or is refused, so that
// tests can check that each was given back exactly once.
//
// The basic suite's functions carry no reference to their host, so a
// FakeHost binds itself to the thread that constructs it.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "module/common/param_index.h"
#include "sdk/effect_api.h"

namespace orbulet::testing {

using SuiteKey = std::pair<std::string, A_long>;  // name, version

// One suite's use by the module.
struct SuiteUse {
  int acquired = 0;  // successful acquisitions
  int released = 0;
  int refused = 0;   // acquisitions the host refused
};
using SuiteCounts = std::map<SuiteKey, SuiteUse>;

struct ParamCheckout {
  PF_ParamIndex index;
  A_long time;
  A_long time_step;
  A_u_long time_scale;
};

struct UiUpdate {
  PF_ParamIndex index;
  PF_ParamDef def;
};

struct LayerCheckoutCall {
  PF_ParamIndex index;
  A_long checkout_id;
  PF_RenderRequest request;
  A_long time, time_step;
  A_u_long time_scale;
};

struct FillCall {
  bool has_color;
  bool has_rect;
  PF_EffectWorld* world;
};

class FakeHost {
 public:
  FakeHost();
  ~FakeHost();
  FakeHost(const FakeHost&) = delete;
  FakeHost& operator=(const FakeHost&) = delete;

  PF_InData in_data{};
  PF_OutData out_data{};
  // The command's parameter array; checkout_param hands out copies of these.
  std::array<PF_ParamDef, PARAM_COUNT> params{};
  PF_ParamDef** param_list() { return param_pointers_.data(); }

  // ---- answers ----
  std::set<SuiteKey> refused_suites;
  PF_Err checkout_result = PF_Err_NONE;  // the record is left cleared when non-zero
  // Thrown from checkout_param, after it is recorded and before the record
  // is filled, when set (a host failing inside the call).
  void (*checkout_throw)() = nullptr;
  int fail_add_param_at = 0;             // 1-based; 0 never
  PF_Err add_param_error = PF_Err_INTERNAL_STRUCT_DAMAGED;
  PF_Err float_color_result = PF_Err_NONE;
  PF_PixelFloat float_color{};
  std::map<PF_ParamIndex, PF_Err> update_ui_results;
  // Thrown from PF_UpdateParamUI when set (a host failing mid-command).
  void (*update_ui_throw)() = nullptr;
  // What PF_GetPixelFormat writes; nothing when absent.
  std::optional<PF_PixelFormat> pixel_format;
  // Thrown from PF_GetPixelFormat after writing the format, when set.
  void (*pixel_format_throw)() = nullptr;
  PF_LRect layer_extent{};  // checkout_layer's max_result_rect
  std::vector<PF_Err> checkout_layer_results;  // per call, default 0
  PF_EffectWorld* smart_input = nullptr;
  PF_EffectWorld* smart_output = nullptr;
  PF_Err checkout_pixels_result = PF_Err_NONE;
  PF_Err checkout_output_result = PF_Err_NONE;
  PF_Err fill_result = PF_Err_NONE;

  // ---- record ----
  std::vector<ParamCheckout> checkouts;
  int checkins = 0;
  std::vector<PF_ParamDef> added;
  std::vector<UiUpdate> ui_updates;
  std::vector<PF_PixelFormat> pixel_format_queries;  // the code passed in
  std::vector<LayerCheckoutCall> layer_checkouts;
  std::vector<FillCall> fills;
  int float_color_calls = 0;

  const SuiteCounts& suite_counts() const { return suites_; }
  // True when every suite was released as often as it was acquired.
  bool SuitesBalanced() const;
  // Zero counts for a suite never asked for.
  SuiteUse UseOf(const std::string& name, A_long version) const;
  int TotalAcquired() const;

  PF_PreRenderCallbacks pre_render_callbacks{};
  PF_SmartRenderCallbacks smart_render_callbacks{};

 private:
  PF_UtilCallbacks utils_{};
  SPBasicSuite basic_{};
  PF_ParamUtilsSuite2 param_utils_{};
  PF_ColorParamSuite1 color_param_{};
  PF_WorldSuite2 world2_{};
  // Any other suite: a table the tests never call into.
  std::array<void*, 64> other_suite_{};
  std::array<PF_ParamDef*, PARAM_COUNT> param_pointers_{};
  // Only the thread the host is bound to calls its suites: no lock.
  SuiteCounts suites_;
  FakeHost* previous_;

  friend struct FakeHostCallbacks;
};

}  // namespace orbulet::testing
