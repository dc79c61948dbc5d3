// How many particles a scene keeps alive, estimated from Birth Rate and
// Longevity before anything renders, so that a scene whose frames will take
// minutes says so at once instead of after the first frame.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/core/session/param_definitions.h"
#include "host/scene/param_settings.h"

namespace host {

// Above this many particles alive at once a frame takes many seconds.
inline constexpr double kManyParticles = 100'000;

// The module emits 4 particles per Birth Rate every 1/30 second (16
// candidates, a quarter of which pass its first test), each living
// Longevity seconds: about 120 x Birth Rate x Longevity alive at once. Uses
// the highest Birth Rate key; parameters left out count at their defaults.
double ExpectedParticles(const std::vector<ParamSetting>& settings,
                         const ParamDefinitions& definitions);

// A warning naming both parameters when ExpectedParticles exceeds
// kManyParticles.
std::optional<std::string> ParticleCountWarning(const std::vector<ParamSetting>& settings,
                                                const ParamDefinitions& definitions);

}  // namespace host
