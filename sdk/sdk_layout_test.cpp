// The composition suites are reached by slot position, so a misplaced
// reserved entry would silently call the wrong host function.
#include <cstddef>

#include <gtest/gtest.h>

#include "sdk/effect_api.h"

namespace {

TEST(SdkLayout, CompositionSuiteSlots) {
  EXPECT_EQ(offsetof(AEGP_PFInterfaceSuite1, AEGP_GetEffectLayer) / sizeof(void*), 0u);
  EXPECT_EQ(offsetof(AEGP_PFInterfaceSuite1, AEGP_ConvertEffectToCompTime) / sizeof(void*), 2u);
  EXPECT_EQ(offsetof(AEGP_LayerSuite5, AEGP_GetCompNumLayers) / sizeof(void*), 0u);
  EXPECT_EQ(offsetof(AEGP_LayerSuite5, AEGP_GetCompLayerByIndex) / sizeof(void*), 1u);
  EXPECT_EQ(offsetof(AEGP_LayerSuite5, AEGP_GetLayerParentComp) / sizeof(void*), 5u);
  EXPECT_EQ(offsetof(AEGP_LayerSuite5, AEGP_GetLayerObjectType) / sizeof(void*), 27u);
  EXPECT_EQ(offsetof(AEGP_LayerSuite5, AEGP_IsVideoActive) / sizeof(void*), 30u);
  EXPECT_EQ(offsetof(AEGP_LayerSuite5, AEGP_GetLayerToWorldXformFromView) / sizeof(void*), 37u);
  EXPECT_EQ(offsetof(AEGP_LightSuite1, AEGP_GetLightType) / sizeof(void*), 0u);
  EXPECT_EQ(offsetof(AEGP_StreamSuite4, AEGP_GetLayerStreamValue) / sizeof(void*), 15u);
}

TEST(SdkLayout, PixelFormatCodesSpellTheirNames) {
  struct Case {
    PF_PixelFormat code;
    const char* name;
  };
  for (const Case& c : {Case{PF_PixelFormat_ARGB32, "argb"}, Case{PF_PixelFormat_ARGB64, "ae16"},
                        Case{PF_PixelFormat_ARGB128, "ae32"}, Case{PF_PixelFormat_INVALID, "badf"}}) {
    // Little-endian words: the bytes in memory spell the code.
    char bytes[5] = {};
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((c.code >> (8 * i)) & 0xFF);
    EXPECT_STREQ(bytes, c.name);
  }
}

}  // namespace
