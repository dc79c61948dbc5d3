// The filter's controls described for the two editors built on MLT, both
// generated from the one list of controls the filter offers (controls.h), so
// that names, ranges, entries and defaults cannot drift apart:
//   - Kdenlive: an effect description (share/kdenlive/effects/), which
//     gives real units through `factor` (shifted to start at 0 where the
//     range does not, as Kdenlive 22.12 ignores `offset`), drop-downs for
//     the popups, colour pickers, keyframable sliders;
//   - Shotcut: a filter folder (share/shotcut/qml/filters/orbulet/) with its
//     metadata and a panel, which Shotcut needs to list a filter at all.
// Editors store values through MLT by the controls' names.
#pragma once

#include <string>
#include <vector>

#include "programs/frei0r/controls.h"

namespace orbulet_frei0r {

// The frame rates offered where an editor cannot pass its project's rate.
inline constexpr const char* kEditorFrameRates[] = {"23.976", "24",    "25", "29.97",
                                                     "30",     "50",    "59.94", "60"};
// Kdenlive's default project rate, the Frame Rate its description starts at.
inline constexpr const char* kKdenliveDefaultRate = "25";

std::string KdenliveEffectXml(const std::vector<Control>& controls);

// `ui_template` is the panel's QML with the line "@CONTROLS@" where the
// controls' table goes.
std::string ShotcutMetaQml(const std::vector<Control>& controls);
std::string ShotcutUiQml(const std::vector<Control>& controls, const std::string& ui_template);

}  // namespace orbulet_frei0r
