// World Suites 1 and 2: the module's temporary worlds. Every world made is
// kept; a disposed one moves, pixels and all, to the call's disposed worlds
// so that its last contents can be inspected after the render.
#include <cstring>

#include "host/core/session/internal/call_state.h"
#include "host/core/session/internal/guarded_callback.h"
#include "host/core/session/session.h"
#include "host/core/session/internal/host_tables.h"

namespace host {
namespace {

// Serves both suite versions. Arguments are checked before either kind of fault is applied, so a
// bad call gets PF_Err_BAD_CALLBACK_PARAM even when a fault is due. An empty `depth` means the
// requested format has none here: it is logged as PF_PixelFormat_INVALID and refused, which is
// what lets the later branches dereference `depth`.
PF_Err NewWorld(PF_ProgPtr effect_ref, A_long version, A_long width, A_long height,
                A_long flags, std::optional<Depth> depth, bool clear,
                PF_EffectWorld* world) {
  CallState& state = StateOf(effect_ref);
  // Counted before the arguments are checked, so a refused call uses up a number too: with the
  // fault set for call 3, a refused second call still leaves the third one to fail.
  const int call_number = ++state.new_world_calls;
  CallRecord record;
  record.kind = CallKind::kNewWorld;
  record.version = version;
  record.width = width;
  record.height = height;
  record.flags = flags;
  record.format = depth ? PixelFormatOf(*depth) : PF_PixelFormat{PF_PixelFormat_INVALID};
  const WorldFault& fault = state.faults.new_world;
  const bool faulty = fault.call_number > 0 && fault.call_number == call_number;
  const Injection injected =
      state.fault_points.HostCall("new_world", kErrorWays | FaultKind::kWithoutPixels);
  // Cleared ahead of the checks, so that a refusal or an immediate error leaves the caller a
  // zeroed record rather than its old contents.
  if (world != nullptr) std::memset(world, 0, sizeof *world);
  if (world == nullptr || !depth || width < 0 || height < 0) {
    record.result = PF_Err_BAD_CALLBACK_PARAM;
  } else if (faulty && !fault.without_pixels) {
    record.result = fault.code;
  } else if (injected.error_now()) {
    record.result = injected.code;
  } else if (injected.error_after_work()) {
    // The record is filled, but a failed call hands nothing over: the host
    // keeps the world, so that the module's use of it shows as a fault
    // rather than as a crash.
    OwnedWorld made = OwnedWorld::Make(width, height, *depth, clear);
    *world = *made.world();
    std::lock_guard lock(state.world_mutex);
    // Kept out of live_worlds on purpose: disposing of this record later finds no entry and counts
    // as a stray disposal.
    state.host_kept_worlds.push_back(std::move(made));
    record.result = injected.code;
  } else {
    const bool without_pixels = (faulty && fault.without_pixels) || injected.without_pixels();
    // A world asked for without clearing promises nothing about its pixels,
    // so it is not filled.
    OwnedWorld made = without_pixels
                          ? OwnedWorld::MakeWithoutPixels(width, height, *depth)
                          : OwnedWorld::Make(width, height, *depth,
                                             clear ? InitialPixels::kClear : InitialPixels::kUnset,
                                             state.session.buffers());
    *world = *made.world();
    // Taken only once the world is made, so allocation does not hold up other threads. It covers
    // the sequence number as well as the map, whose key, host_reserved, is how DisposeWorld finds
    // the world again.
    std::lock_guard lock(state.world_mutex);
    state.live_worlds.emplace(world->host_reserved,
                              CallState::MadeWorld{state.next_world_sequence++, std::move(made),
                                                   version});
  }
  return state.log.Add(std::move(record));
}

PF_Err DisposeWorld(PF_ProgPtr effect_ref, A_long version, PF_EffectWorld* world) {
  CallState& state = StateOf(effect_ref);
  CallRecord record;
  record.kind = CallKind::kDisposeWorld;
  record.version = version;
  // Stands unless the world is found below, so a null, unknown or already disposed world is
  // refused.
  record.result = PF_Err_BAD_CALLBACK_PARAM;
  const Injection fault = state.fault_points.HostCall("dispose_world", kErrorWays);
  if (world != nullptr) {
    record.width = world->width;
    record.height = world->height;
    record.format = PixelFormatOf(*world);
    std::lock_guard lock(state.world_mutex);
    // Looked up by host_reserved, not by the address of the record, so a module may dispose of a
    // world through a copy of its PF_EffectWorld.
    if (auto found = state.live_worlds.find(world->host_reserved);
        found != state.live_worlds.end()) {
      CallState::MadeWorld& made = found->second;
      // Counted even when the disposal is made to fail: one failed call followed by a successful
      // one gives 2.
      ++made.dispose_calls;
      made.disposed_by = version;
      record.result = fault.kind != 0 ? fault.code : PF_Err_NONE;
      // An immediate error leaves the world live, so it can be disposed of again. An error after
      // the work returns the same code, but the world has moved by then and a second try is a
      // stray one.
      if (!fault.error_now()) {
        // Moved before the erase, because `made` refers into the map entry that the erase
        // destroys.
        state.disposed_worlds.push_back(std::move(made));
        state.live_worlds.erase(found);
      }
    } else {
      ++state.stray_disposals;
    }
  }
  return state.log.Add(std::move(record));
}

PF_Err NewWorld1(PF_ProgPtr effect_ref, A_long width, A_long height, A_long flags,
                 PF_EffectWorld* world) {
  // Version 1 can ask for 8 or 16 bits only. The deep and clear flags are independent: with the
  // deep flag alone the world is 16-bit and its pixels are left unset.
  const Depth depth = (flags & PF_NewWorldFlag_DEEP_PIXELS) ? Depth::k16 : Depth::k8;
  return NewWorld(effect_ref, 1, width, height, flags, depth,
                  (flags & PF_NewWorldFlag_CLEAR_PIXELS) != 0, world);
}

PF_Err DisposeWorld1(PF_ProgPtr effect_ref, PF_EffectWorld* world) {
  return DisposeWorld(effect_ref, 1, world);
}

PF_Err NewWorld2(PF_ProgPtr effect_ref, A_long width, A_long height, PF_Boolean clear_pix,
                 PF_PixelFormat pixel_format, PF_EffectWorld* world) {
  // `clear_pix` is passed twice: as given, to be logged in the record's flags, and as a bool that
  // decides the clearing.
  return NewWorld(effect_ref, 2, width, height, clear_pix, DepthOfFormat(pixel_format),
                  clear_pix != 0, world);
}

PF_Err DisposeWorld2(PF_ProgPtr effect_ref, PF_EffectWorld* world) {
  return DisposeWorld(effect_ref, 2, world);
}

PF_Err GetPixelFormat(const PF_EffectWorld* world, PF_PixelFormat* pixel_format) {
  // The call carries no effect_ref: it is counted and logged in the call of
  // this thread.
  CallState* state = CallOnThread();
  // Without a call on this thread there is nothing to inject or log, but the query is still
  // answered.
  const Injection fault =
      state != nullptr ? state->fault_points.HostCall("PF_GetPixelFormat", kErrorWays)
                       : Injection{};
  PF_Err result =
      world == nullptr || pixel_format == nullptr ? PF_Err_BAD_CALLBACK_PARAM : PF_Err_NONE;
  if (result == PF_Err_NONE && fault.error_now()) {
    result = fault.code;
  } else if (result == PF_Err_NONE) {
    *pixel_format = PixelFormatOf(*world);
    // By now the format has been written, so a fault that strikes after the work fails the call
    // with the output already filled.
    result = fault.After(result);
  }
  if (state != nullptr) {
    CallRecord record;
    record.kind = CallKind::kGetPixelFormat;
    record.result = result;
    // A success implies that `pixel_format` was not null, so this condition also guards the
    // dereference.
    if (result == PF_Err_NONE) record.format = *pixel_format;
    state->log.Add(std::move(record));
  }
  return result;
}

// The entries are matched to the suite's members by position, so their order must follow the
// suite's declaration.
constexpr PF_WorldSuite1 kWorldSuite1 = {Guarded<NewWorld1>, Guarded<DisposeWorld1>};
constexpr PF_WorldSuite2 kWorldSuite2 = {Guarded<NewWorld2>, Guarded<DisposeWorld2>,
                                            Guarded<GetPixelFormat>};

}  // namespace

const PF_WorldSuite1& WorldSuite1Table() { return kWorldSuite1; }
const PF_WorldSuite2& WorldSuite2Table() { return kWorldSuite2; }

}  // namespace host
