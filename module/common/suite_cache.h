// The host suites of one command, acquired lazily through the basic suite and
// released together when the command ends.
//
// Each accessor acquires its suite on first use and returns the same table on
// every later call; a suite the host cannot supply raises
// PF_Err_BAD_CALLBACK_PARAM. Release() (also run by the destructor) hands every
// acquired suite back under the name and version it was acquired with.
#pragma once

#include <array>

#include "sdk/effect_api.h"

namespace orbulet {

class SuiteCache {
 public:
  explicit SuiteCache(const SPBasicSuite* basic);
  ~SuiteCache();
  SuiteCache(const SuiteCache&) = delete;
  SuiteCache& operator=(const SuiteCache&) = delete;

  const PF_ParamUtilsSuite2& ParamUtils();
  const PF_ColorParamSuite1& ColorParam();
  const PF_WorldSuite1& World1();
  const PF_WorldSuite2& World2();
  const PF_IterateFloatSuite1& IterateFloat();
  const PF_Sampling8Suite1& Sampling8();
  const PF_Sampling16Suite1& Sampling16();
  const PF_SamplingFloatSuite1& SamplingFloat();
  const AEGP_PFInterfaceSuite1& PFInterface();
  const AEGP_LayerSuite5& Layer();
  const AEGP_LightSuite1& Light();
  const AEGP_StreamSuite4& Stream();

  void Release();

 private:
  enum Slot : int {
    SLOT_PARAM_UTILS,
    SLOT_COLOR_PARAM,
    SLOT_WORLD1,
    SLOT_WORLD2,
    SLOT_ITERATE_FLOAT,
    SLOT_SAMPLING8,
    SLOT_SAMPLING16,
    SLOT_SAMPLING_FLOAT,
    SLOT_PF_INTERFACE,
    SLOT_LAYER,
    SLOT_LIGHT,
    SLOT_STREAM,
    SLOT_COUNT
  };
  const void* Acquire(Slot slot);

  const SPBasicSuite* basic_;
  std::array<const void*, SLOT_COUNT> suites_{};
};

}  // namespace orbulet
