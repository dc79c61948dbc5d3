/*
 * Answers the module's suite calls from a Composition by turning opaque handles back into
 * pointers. A call comes in through a table entry, where Counted first reports it to the thread's
 * fault points and may end it there. Otherwise the plain function checks its pointers, counts the
 * call on the composition and then reads the layer. The two counts are separate, so an injected
 * error can come from either. The functions keep no state of their own between calls.
 */
#include "host/core/composition/composition_suites.h"

#include "host/core/composition/composition.h"
#include "host/core/composition/light_matrix.h"
#include <tuple>

#include "host/core/session/call_context.h"
#include "host/core/session/call_faults.h"
#include "host/core/session/internal/guarded_callback.h"

namespace host {
namespace {

constexpr A_Err kBadArgument = PF_Err_BAD_CALLBACK_PARAM;

// Resolves a layer handle and counts the call; on success `ref` is set.
A_Err Enter(AEGP_LayerH handle, Composition::LayerRef& ref) {
  // An empty index has a null handle, so passing that handle on to another layer call ends here.
  // No composition is known at that point, so none counts the call.
  ref = Composition::FromHandle(handle);
  if (ref.layer == nullptr) return kBadArgument;
  return ref.composition->CountCall();
}

// Seconds of a composition time in either time mode (they agree here).
A_Err Seconds(AEGP_LTimeMode mode, const A_Time* time, double& seconds) {
  if (time == nullptr || time->scale == 0) return kBadArgument;
  if (mode != AEGP_LTimeMode_LayerTime && mode != AEGP_LTimeMode_CompTime) {
    return kBadArgument;
  }
  // The cast comes first to keep the fraction: 59 at scale 30 is about 1.97 seconds, where an
  // integer division would give 1.
  seconds = static_cast<double>(time->value) / time->scale;
  return PF_Err_NONE;
}

// ---- AEGP PF Interface Suite 1 --------------------------------------------

A_Err GetEffectLayer(PF_ProgPtr effect_ref, AEGP_LayerH* layer) {
  if (effect_ref == nullptr || layer == nullptr) return kBadArgument;
  *layer = nullptr;
  const CallContext& context = ContextOf(effect_ref);
  // Having no composition is a valid state: the handle stays null and there is no counter to
  // advance.
  if (context.composition == nullptr) return PF_Err_NONE;
  if (A_Err err = context.composition->CountCall()) return err;
  const A_long index = context.composition_layer_index;
  // LayerHandle alone would answer a bad index with null, which the caller would read as an effect
  // without a layer. This check turns it into an error.
  if (index < 0 || index >= context.composition->NumLayers()) {
    return kBadArgument;
  }
  *layer = context.composition->LayerHandle(index);
  return PF_Err_NONE;
}

A_Err ConvertEffectToCompTime(PF_ProgPtr effect_ref, A_long what_time,
                              A_u_long time_scale, A_Time* comp_time) {
  if (effect_ref == nullptr || comp_time == nullptr) return kBadArgument;
  // The conversion itself needs no composition; it is looked up so that the call counts toward its
  // injected failure.
  if (const Composition* comp = ContextOf(effect_ref).composition) {
    if (A_Err err = comp->CountCall()) return err;
  }
  *comp_time = A_Time{what_time, time_scale};
  return PF_Err_NONE;
}

// ---- AEGP Layer Suite 5 ---------------------------------------------------

A_Err GetCompNumLayers(AEGP_CompH handle, A_long* count) {
  const Composition* comp = Composition::FromHandle(handle);
  if (comp == nullptr || count == nullptr) return kBadArgument;
  if (A_Err err = comp->CountCall()) return err;
  *count = comp->NumLayers();
  return PF_Err_NONE;
}

A_Err GetCompLayerByIndex(AEGP_CompH handle, A_long index, AEGP_LayerH* layer) {
  const Composition* comp = Composition::FromHandle(handle);
  if (comp == nullptr || layer == nullptr) return kBadArgument;
  if (A_Err err = comp->CountCall()) return err;
  // LayerHandle gives null for an empty index and for one out of range, so this check tells the
  // two apart. With 5 indices, asking for 5 is an error, while asking for an empty index 2 gives
  // null and PF_Err_NONE.
  if (index < 0 || index >= comp->NumLayers()) return kBadArgument;
  *layer = comp->LayerHandle(index);
  return PF_Err_NONE;
}

A_Err GetLayerParentComp(AEGP_LayerH handle, AEGP_CompH* comp) {
  Composition::LayerRef ref;
  // Tested before Enter, so a call with no place for its result does not use up a number in the
  // composition's count.
  if (comp == nullptr) return kBadArgument;
  if (A_Err err = Enter(handle, ref)) return err;
  *comp = ref.composition->Handle();
  return PF_Err_NONE;
}

A_Err GetLayerObjectType(AEGP_LayerH handle, AEGP_ObjectType* type) {
  Composition::LayerRef ref;
  if (type == nullptr) return kBadArgument;
  if (A_Err err = Enter(handle, ref)) return err;
  *type = ref.layer->object_type;
  return PF_Err_NONE;
}

A_Err IsVideoActive(AEGP_LayerH handle, AEGP_LTimeMode mode, const A_Time* time,
                    A_Boolean* active) {
  Composition::LayerRef ref;
  if (active == nullptr) return kBadArgument;
  if (A_Err err = Enter(handle, ref)) return err;
  double t = 0;
  // Comes after Enter, so a call with a bad time or mode is still a counted one.
  if (A_Err err = Seconds(mode, time, t)) return err;
  *active =
      ref.layer->active_start_seconds <= t && t < ref.layer->active_end_seconds;
  return PF_Err_NONE;
}

A_Err GetLayerToWorldXformFromView(AEGP_LayerH handle, const A_Time* view_time,
                                   const A_Time* comp_time,
                                   A_Matrix4* transform) {
  Composition::LayerRef ref;
  // Both times must be present but are not read, since the matrix does not depend on them. A scale
  // of 0 is therefore accepted here, unlike in IsVideoActive.
  if (view_time == nullptr || comp_time == nullptr || transform == nullptr) {
    return kBadArgument;
  }
  if (A_Err err = Enter(handle, ref)) return err;
  *transform = LayerToWorld(*ref.layer);
  return PF_Err_NONE;
}

// ---- AEGP Light Suite 1 ---------------------------------------------------

A_Err GetLightType(AEGP_LayerH handle, AEGP_LightType* type) {
  Composition::LayerRef ref;
  if (type == nullptr) return kBadArgument;
  if (A_Err err = Enter(handle, ref)) return err;
  // The call is already counted here, so a query on an AV layer still brings the composition
  // closer to its chosen failing call.
  if (ref.layer->object_type != AEGP_ObjectType_LIGHT) return kBadArgument;
  *type = ref.layer->light_type;
  return PF_Err_NONE;
}

// ---- AEGP Stream Suite 4 --------------------------------------------------

A_Err GetLayerStreamValue(AEGP_LayerH handle, AEGP_LayerStream stream,
                          AEGP_LTimeMode mode, const A_Time* time,
                          A_Boolean /*pre_expression: nothing is scripted*/,
                          AEGP_StreamVal2* value, AEGP_StreamType* type) {
  Composition::LayerRef ref;
  if (value == nullptr) return kBadArgument;
  if (A_Err err = Enter(handle, ref)) return err;
  double t = 0;
  if (A_Err err = Seconds(mode, time, t)) return err;
  const CompositionLayer& layer = *ref.layer;
  if (layer.object_type != AEGP_ObjectType_LIGHT) return kBadArgument;
  // Colour is the one stream that changes this kind. An unlisted stream returns from the switch
  // before anything is written, leaving both value and type as they were.
  AEGP_StreamType kind = AEGP_StreamType_OneD;
  switch (stream) {
    case AEGP_LayerStream_INTENSITY:
      value->one_d = layer.intensity_percent;
      break;
    case AEGP_LayerStream_COLOR:
      value->color = layer.color;
      kind = AEGP_StreamType_COLOR;
      break;
    case AEGP_LayerStream_CONE_ANGLE:
      value->one_d = layer.cone_angle_degrees;
      break;
    case AEGP_LayerStream_CONE_FEATHER:
      value->one_d = layer.cone_feather_percent;
      break;
    default:
      return kBadArgument;
  }
  // The caller may pass a null type when it wants the value alone; a null value was refused above.
  if (type != nullptr) *type = kind;
  return PF_Err_NONE;
}

// ---- Fault points ----------------------------------------------------------

// Every function is also one counted host call of the call running on this
// thread (most carry only handles). Those with kNullResult among their ways
// hand out their handle through their last argument.
template <const char* Name, FaultWays Ways, auto Work>
struct Counted;

// Matching Work against its function type recovers Args, so Call gets the same parameter list as
// the function it wraps and no wrapper has to be written by hand.
template <const char* Name, FaultWays Ways, typename... Args, A_Err (*Work)(Args...)>
struct Counted<Name, Ways, Work> {
  static A_Err Call(Args... args) {
    FaultPoints* points = FaultPointsOnThread();
    // A thread without fault points gets a default Injection, so the steps below need no second
    // null check.
    const Injection fault = points != nullptr ? points->HostCall(Name, Ways) : Injection{};
    // An immediate error skips Work, so the composition's own counter does not advance for this
    // call.
    if (fault.error_now()) return fault.code;
    const A_Err err = Work(args...);
    // The test must be made at compile time: the last argument of GetCompNumLayers, for example,
    // points to a number, and assigning nullptr to that would not compile.
    if constexpr ((Ways & WaysOf(FaultKind::kNullResult)) != 0) {
      auto* handle = std::get<sizeof...(Args) - 1>(std::tie(args...));
      // Work has already run and been counted when its handle is replaced, so this fault differs
      // from an immediate error, which leaves the composition's count alone.
      if (err == PF_Err_NONE && fault.null_result() && handle != nullptr) *handle = nullptr;
    }
    // An error from Work goes back unchanged; After is applied to successful results alone.
    return err == PF_Err_NONE ? fault.After(err) : err;
  }
};

constexpr FaultWays kHandleWays = kErrorWays | FaultKind::kNullResult;

// These are named arrays because a string literal cannot be a template argument of type const
// char*. HostCall receives them as the function's name.
constexpr char kGetEffectLayer[] = "AEGP_GetEffectLayer";
constexpr char kConvertEffectToCompTime[] = "AEGP_ConvertEffectToCompTime";
constexpr char kGetCompNumLayers[] = "AEGP_GetCompNumLayers";
constexpr char kGetCompLayerByIndex[] = "AEGP_GetCompLayerByIndex";
constexpr char kGetLayerParentComp[] = "AEGP_GetLayerParentComp";
constexpr char kGetLayerObjectType[] = "AEGP_GetLayerObjectType";
constexpr char kIsVideoActive[] = "AEGP_IsVideoActive";
constexpr char kGetLayerToWorldXform[] = "AEGP_GetLayerToWorldXformFromView";
constexpr char kGetLightType[] = "AEGP_GetLightType";
constexpr char kGetLayerStreamValue[] = "AEGP_GetLayerStreamValue";

}  // namespace

// Tables are filled member by member, leaving the reserved slots null.
const AEGP_PFInterfaceSuite1& PFInterfaceSuiteTable() {
  // The lambda is called on the spot at compile time, so the table needs no initialization at
  // first use, and the returned reference stays valid while the program runs.
  static constexpr AEGP_PFInterfaceSuite1 kSuite = [] {
    AEGP_PFInterfaceSuite1 suite{};
    suite.AEGP_GetEffectLayer = Guarded<&Counted<kGetEffectLayer, kHandleWays, &GetEffectLayer>::Call>;
    suite.AEGP_ConvertEffectToCompTime = Guarded<&Counted<kConvertEffectToCompTime, kErrorWays, &ConvertEffectToCompTime>::Call>;
    return suite;
  }();
  return kSuite;
}

const AEGP_LayerSuite5& LayerSuiteTable() {
  static constexpr AEGP_LayerSuite5 kSuite = [] {
    AEGP_LayerSuite5 suite{};
    suite.AEGP_GetCompNumLayers = Guarded<&Counted<kGetCompNumLayers, kErrorWays, &GetCompNumLayers>::Call>;
    suite.AEGP_GetCompLayerByIndex = Guarded<&Counted<kGetCompLayerByIndex, kHandleWays, &GetCompLayerByIndex>::Call>;
    suite.AEGP_GetLayerParentComp = Guarded<&Counted<kGetLayerParentComp, kHandleWays, &GetLayerParentComp>::Call>;
    suite.AEGP_GetLayerObjectType = Guarded<&Counted<kGetLayerObjectType, kErrorWays, &GetLayerObjectType>::Call>;
    suite.AEGP_IsVideoActive = Guarded<&Counted<kIsVideoActive, kErrorWays, &IsVideoActive>::Call>;
    suite.AEGP_GetLayerToWorldXformFromView = Guarded<&Counted<kGetLayerToWorldXform, kErrorWays, &GetLayerToWorldXformFromView>::Call>;
    return suite;
  }();
  return kSuite;
}

const AEGP_LightSuite1& LightSuiteTable() {
  static constexpr AEGP_LightSuite1 kSuite{Guarded<&Counted<kGetLightType, kErrorWays, &GetLightType>::Call>};
  return kSuite;
}

const AEGP_StreamSuite4& StreamSuiteTable() {
  static constexpr AEGP_StreamSuite4 kSuite = [] {
    AEGP_StreamSuite4 suite{};
    suite.AEGP_GetLayerStreamValue = Guarded<&Counted<kGetLayerStreamValue, kErrorWays, &GetLayerStreamValue>::Call>;
    return suite;
  }();
  return kSuite;
}

}  // namespace host
