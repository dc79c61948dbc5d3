/*
 * Hands out host suites by slot: a typed accessor passes its slot to Acquire, which returns the
 * stored table or asks the basic suite for it and stores the answer. Release walks the same slots
 * and gives back whatever is held. The Slot enum, the kSuiteIds rows and the accessor casts must
 * agree, since the slot number is all that links them.
 */
#include "module/common/suite_cache.h"

#include <iterator>

#include "module/common/host_error.h"

namespace orbulet {
namespace {

struct SuiteId {
  const char* name;
  A_long version;
};

// Name and version of every slot, in the order of SuiteCache::Slot. A slot is
// released under exactly the name and version it was acquired with.
constexpr SuiteId kSuiteIds[] = {
    {kPFParamUtilsSuite, kPFParamUtilsSuiteVersion2},
    {kPFColorParamSuite, kPFColorParamSuiteVersion1},
    {kPFWorldSuite, kPFWorldSuiteVersion1},
    {kPFWorldSuite, kPFWorldSuiteVersion2},
    {kPFIterateFloatSuite, kPFIterateFloatSuiteVersion1},
    {kPFSampling8Suite, kPFSamplingSuiteVersion1},
    {kPFSampling16Suite, kPFSamplingSuiteVersion1},
    {kPFSamplingFloatSuite, kPFSamplingSuiteVersion1},
    {kAEGPPFInterfaceSuite, kAEGPPFInterfaceSuiteVersion1},
    {kAEGPLayerSuite, kAEGPLayerSuiteVersion5},
    {kAEGPLightSuite, kAEGPLightSuiteVersion1},
    {kAEGPStreamSuite, kAEGPStreamSuiteVersion4},
};

}  // namespace

// A null basic suite is accepted here and raises only when a suite is first asked for. The
// assertion sits inside a member because SLOT_COUNT is private; it checks the number of rows, not
// their order.
SuiteCache::SuiteCache(const SPBasicSuite* basic) : basic_(basic) {
  static_assert(std::size(kSuiteIds) == SLOT_COUNT);
}

SuiteCache::~SuiteCache() { Release(); }

// A slot is filled only after success, so a refused suite leaves it null and the next request asks
// the host again.
const void* SuiteCache::Acquire(Slot slot) {
  if (suites_[slot] != nullptr) return suites_[slot];
  if (basic_ == nullptr) RaiseError(PF_Err_BAD_CALLBACK_PARAM);
  const void* suite = nullptr;
  const SuiteId& id = kSuiteIds[slot];
  // A success status with a null table counts as a refusal too, because the accessors dereference
  // the result.
  if (basic_->AcquireSuite(id.name, id.version, &suite) != PF_Err_NONE ||
      suite == nullptr) {
    RaiseError(PF_Err_BAD_CALLBACK_PARAM);
  }
  suites_[slot] = suite;
  return suite;
}

void SuiteCache::Release() {
  // Emptying each slot as it goes makes a second Release (the destructor
  // after an explicit one) a no-op.
  for (int slot = SLOT_COUNT - 1; slot >= 0; --slot) {
    if (suites_[slot] == nullptr) continue;
    suites_[slot] = nullptr;
    // basic_ cannot be null here: a slot is filled only through it. Suites go back in descending
    // slot order, whatever order they were acquired in.
    basic_->ReleaseSuite(kSuiteIds[slot].name, kSuiteIds[slot].version);
  }
}

const PF_ParamUtilsSuite2& SuiteCache::ParamUtils() {
  return *static_cast<const PF_ParamUtilsSuite2*>(Acquire(SLOT_PARAM_UTILS));
}
const PF_ColorParamSuite1& SuiteCache::ColorParam() {
  return *static_cast<const PF_ColorParamSuite1*>(Acquire(SLOT_COLOR_PARAM));
}
const PF_WorldSuite1& SuiteCache::World1() {
  return *static_cast<const PF_WorldSuite1*>(Acquire(SLOT_WORLD1));
}
const PF_WorldSuite2& SuiteCache::World2() {
  return *static_cast<const PF_WorldSuite2*>(Acquire(SLOT_WORLD2));
}
const PF_IterateFloatSuite1& SuiteCache::IterateFloat() {
  return *static_cast<const PF_IterateFloatSuite1*>(Acquire(SLOT_ITERATE_FLOAT));
}
const PF_Sampling8Suite1& SuiteCache::Sampling8() {
  return *static_cast<const PF_Sampling8Suite1*>(Acquire(SLOT_SAMPLING8));
}
const PF_Sampling16Suite1& SuiteCache::Sampling16() {
  return *static_cast<const PF_Sampling16Suite1*>(Acquire(SLOT_SAMPLING16));
}
const PF_SamplingFloatSuite1& SuiteCache::SamplingFloat() {
  return *static_cast<const PF_SamplingFloatSuite1*>(
      Acquire(SLOT_SAMPLING_FLOAT));
}
const AEGP_PFInterfaceSuite1& SuiteCache::PFInterface() {
  return *static_cast<const AEGP_PFInterfaceSuite1*>(Acquire(SLOT_PF_INTERFACE));
}
const AEGP_LayerSuite5& SuiteCache::Layer() {
  return *static_cast<const AEGP_LayerSuite5*>(Acquire(SLOT_LAYER));
}
const AEGP_LightSuite1& SuiteCache::Light() {
  return *static_cast<const AEGP_LightSuite1*>(Acquire(SLOT_LIGHT));
}
const AEGP_StreamSuite4& SuiteCache::Stream() {
  return *static_cast<const AEGP_StreamSuite4*>(Acquire(SLOT_STREAM));
}

}  // namespace orbulet
