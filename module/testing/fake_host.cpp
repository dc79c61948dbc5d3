/*
 * Plays the host for the module's calls, answering from fields a test sets and recording what was
 * asked. The constructor puts static functions into the callback and suite tables and stores the
 * object's own address in effect_ref, which callbacks given that reference cast back to reach
 * their FakeHost. Suite acquisition, release and the pixel format query receive no such reference,
 * so they use the thread's current_host. Calls are generally recorded before a failure is returned
 * or thrown, so a test can inspect failed calls too.
 */
#include "module/testing/fake_host.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace orbulet::testing {
namespace {

// The most recently constructed host on this thread, or null outside any. Each host remembers its
// predecessor, so nested hosts must be destroyed in reverse order of construction.
thread_local FakeHost* current_host = nullptr;

}  // namespace

struct FakeHostCallbacks {
  static FakeHost& Of(PF_ProgPtr ref) { return *reinterpret_cast<FakeHost*>(ref); }

  static A_Err Acquire(const char* name, A_long version, const void** suite) {
    FakeHost& host = *current_host;
    *suite = nullptr;
    const SuiteKey key{name, version};
    // A refusal hands back a null suite and leaves the acquired count alone, so it needs no
    // release to stay balanced.
    if (host.refused_suites.count(key)) {
      ++host.suites_[key].refused;
      return PF_Err_BAD_CALLBACK_PARAM;
    }
    // Name and version must both match: the world suite at version 1 falls through to
    // other_suite_, whose null entries can be held and released but not called.
    const std::string n = name;
    if (n == kPFParamUtilsSuite && version == 2) {
      *suite = &host.param_utils_;
    } else if (n == kPFColorParamSuite && version == 1) {
      *suite = &host.color_param_;
    } else if (n == kPFWorldSuite && version == 2) {
      *suite = &host.world2_;
    } else {
      *suite = host.other_suite_.data();
    }
    ++host.suites_[key].acquired;
    return PF_Err_NONE;
  }
  static A_Err Release(const char* name, A_long version) {
    // A release without an acquisition creates its entry here, giving 0 acquired against 1
    // released, which SuitesBalanced reports.
    ++current_host->suites_[{name, version}].released;
    return PF_Err_NONE;
  }

  static PF_Err CheckoutParam(PF_ProgPtr ref, PF_ParamIndex index, A_long time,
                              A_long step, A_u_long scale, PF_ParamDef* def) {
    FakeHost& host = Of(ref);
    host.checkouts.push_back({index, time, step, scale});
    if (host.checkout_throw != nullptr) host.checkout_throw();
    // Zeroing the record keeps a caller from reading old values after a failure. On success, at()
    // throws for an index outside params; a negative one becomes huge in the cast and throws too.
    if (host.checkout_result != PF_Err_NONE) {
      std::memset(def, 0, sizeof *def);
      return host.checkout_result;
    }
    *def = host.params.at(static_cast<std::size_t>(index));
    return PF_Err_NONE;
  }
  static PF_Err CheckinParam(PF_ProgPtr ref, PF_ParamDef*) {
    ++Of(ref).checkins;
    return PF_Err_NONE;
  }
  static PF_Err AddParam(PF_ProgPtr ref, PF_ParamIndex, PF_ParamDefPtr def) {
    FakeHost& host = Of(ref);
    host.added.push_back(*def);
    // The size is compared after the push, so a setting of 3 fails the third call with that
    // definition already in added.
    return static_cast<int>(host.added.size()) == host.fail_add_param_at
               ? host.add_param_error
               : PF_Err_NONE;
  }
  static PF_Err Fill(PF_ProgPtr ref, const PF_Pixel* color, const PF_LRect* rect,
                     PF_EffectWorld* world) {
    FakeHost& host = Of(ref);
    host.fills.push_back({color != nullptr, rect != nullptr, world});
    return host.fill_result;
  }
  static A_long Sprintf(char* buffer, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = std::vsprintf(buffer, format, args);
    va_end(args);
    return n;
  }
  static char* Strcpy(char* dest, const char* src) { return std::strcpy(dest, src); }

  static PF_Err UpdateParamUI(PF_ProgPtr ref, PF_ParamIndex index,
                              const PF_ParamDef* def) {
    FakeHost& host = Of(ref);
    host.ui_updates.push_back({index, *def});
    if (host.update_ui_throw != nullptr) host.update_ui_throw();
    const auto it = host.update_ui_results.find(index);
    return it == host.update_ui_results.end() ? PF_Err_NONE : it->second;
  }
  static PF_Err FloatColor(PF_ProgPtr ref, const PF_ParamDef*,
                           PF_PixelFloat* color) {
    FakeHost& host = Of(ref);
    ++host.float_color_calls;
    *color = host.float_color;
    return host.float_color_result;
  }
  static PF_Err GetPixelFormat(const PF_EffectWorld*, PF_PixelFormat* format) {
    FakeHost& host = *current_host;
    // The format is both input and output, so the incoming value must be saved before it is
    // overwritten.
    host.pixel_format_queries.push_back(*format);
    if (host.pixel_format) *format = *host.pixel_format;
    if (host.pixel_format_throw != nullptr) host.pixel_format_throw();
    return PF_Err_NONE;
  }

  static PF_Err CheckoutLayer(PF_ProgPtr ref, PF_ParamIndex index, A_long id,
                              const PF_RenderRequest* request, A_long time,
                              A_long step, A_u_long scale,
                              PF_CheckoutResult* result) {
    FakeHost& host = Of(ref);
    // Taken before the push, this is the call's zero-based number. With two results set, the third
    // call has n = 2 and succeeds.
    const std::size_t n = host.layer_checkouts.size();
    host.layer_checkouts.push_back({index, id, *request, time, step, scale});
    result->max_result_rect = host.layer_extent;
    result->result_rect = host.layer_extent;
    return n < host.checkout_layer_results.size() ? host.checkout_layer_results[n]
                                                  : PF_Err_NONE;
  }
  static PF_Err CheckoutPixels(PF_ProgPtr ref, A_long, PF_EffectWorld** world) {
    FakeHost& host = Of(ref);
    *world = host.smart_input;
    return host.checkout_pixels_result;
  }
  static PF_Err CheckoutOutput(PF_ProgPtr ref, PF_EffectWorld** world) {
    FakeHost& host = Of(ref);
    *world = host.smart_output;
    return host.checkout_output_result;
  }
};

FakeHost::FakeHost() : previous_(current_host) {
  current_host = this;
  using C = FakeHostCallbacks;
  basic_ = {C::Acquire, C::Release};
  utils_.fill = C::Fill;
  utils_.ansi.sprintf = C::Sprintf;
  utils_.ansi.strcpy = C::Strcpy;
  param_utils_.PF_UpdateParamUI = C::UpdateParamUI;
  color_param_.PF_GetFloatingPointColorFromColorDef = C::FloatColor;
  world2_.PF_GetPixelFormat = C::GetPixelFormat;
  pre_render_callbacks.checkout_layer = C::CheckoutLayer;
  smart_render_callbacks.checkout_layer_pixels = C::CheckoutPixels;
  smart_render_callbacks.checkout_output = C::CheckoutOutput;

  in_data.inter.checkout_param = C::CheckoutParam;
  in_data.inter.checkin_param = C::CheckinParam;
  in_data.inter.add_param = C::AddParam;
  in_data.utils = &utils_;
  in_data.effect_ref = reinterpret_cast<PF_ProgPtr>(this);
  in_data.version = {13, 28};
  // 60 units at 60 per second put the frame at 1 second, and a step of 2 makes frames 1/30 second
  // long.
  in_data.current_time = 60;
  in_data.time_step = 2;
  in_data.local_time_step = 2;
  in_data.time_scale = 60;
  in_data.pica_basicP = &basic_;
  for (std::size_t i = 0; i < params.size(); ++i) param_pointers_[i] = &params[i];
}

FakeHost::~FakeHost() { current_host = previous_; }

bool FakeHost::SuitesBalanced() const {
  for (const auto& [key, use] : suites_) {
    // Compared per suite and version, so a surplus release of one cannot hide a missing release of
    // another.
    if (use.acquired != use.released) return false;
  }
  return true;
}

SuiteUse FakeHost::UseOf(const std::string& name, A_long version) const {
  const auto found = suites_.find({name, version});
  return found == suites_.end() ? SuiteUse{} : found->second;
}

int FakeHost::TotalAcquired() const {
  int total = 0;
  for (const auto& [key, use] : suites_) total += use.acquired;
  return total;
}

}  // namespace orbulet::testing
