/*
 * Multiplies the scene's highest birth rate by its highest longevity to estimate how many
 * particles live at once, and words a warning when the product passes the threshold. Both factors
 * come from settings already read and from the registered definitions, so nothing has to be
 * rendered.
 */
#include "host/scene/particle_estimate.h"

#include <algorithm>
#include <cstdio>

#include "host/core/session/fixed_point.h"

namespace host {
namespace {

constexpr double kBirthsPerSecondPerRate = 120.0;

// The highest value the parameter takes in the scene, within its valid
// range, or its default.
double HighestValue(const char* name, const std::vector<ParamSetting>& settings,
                    const ParamDefinitions& definitions) {
  const std::optional<PF_ParamIndex> index = definitions.IndexOf(name);
  // A name the module did not register, or one that is no fixed slider, counts as 0; the product
  // is then 0 and no warning appears.
  if (!index || definitions.at(*index).param_type != PF_Param_FIX_SLIDER) {
    return 0.0;
  }
  const PF_FixedSliderDef& slider = definitions.at(*index).u.fd;
  const double low = FromFixed(slider.valid_min);
  const double high = FromFixed(slider.valid_max);
  for (const ParamSetting& setting : settings) {
    if (setting.index == *index) {
      // Keys are clamped here because ReadParamSettings keeps values outside the valid range as
      // they are.
      double highest = low;
      for (const Keyframe& key : setting.keys) {
        highest = std::max(highest, std::clamp(key.value.x, low, high));
      }
      return highest;
    }
  }
  return FromFixed(slider.dephault);
}

}  // namespace

double ExpectedParticles(const std::vector<ParamSetting>& settings,
                         const ParamDefinitions& definitions) {
  // The two maxima may fall at different times.
  return kBirthsPerSecondPerRate * HighestValue("Birth Rate", settings, definitions) *
         HighestValue("Longevity (sec)", settings, definitions);
}

std::optional<std::string> ParticleCountWarning(const std::vector<ParamSetting>& settings,
                                                const ParamDefinitions& definitions) {
  const double particles = ExpectedParticles(settings, definitions);
  // Birth Rate 100 with Longevity 8 gives 96000 and no warning; Longevity 9 gives 108000 and
  // warns.
  if (particles <= kManyParticles) {
    return std::nullopt;
  }
  char text[256];
  std::snprintf(text, sizeof text,
                "params.\"Birth Rate\", params.\"Longevity (sec)\": about %.0f particles alive at "
                "once (120 a second per Birth Rate, each living Longevity seconds); a frame can "
                "take minutes",
                particles);
  return text;
}

}  // namespace host
