// The Animation popup as one table: one row per popup entry, in popup order,
// with the entry's value (counted from 1), its label, whether it is a
// separator or a mode, the batch preparation the mode needs and its motion
// rule. The popup's text and its number of choices are built from the rows,
// so a mode is added by adding its row (and its rule in motion_rules.cpp).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "module/sim/motion_rules.h"

namespace orbulet {

enum AnimationMode : int {
  ANIMATION_EXPLOSIVE = 1,
  ANIMATION_FRACTAL_EXPLOSIVE = 2,
  ANIMATION_TWIRL = 3,
  ANIMATION_TWIRLY = 4,
  ANIMATION_VORTEX = 5,
  ANIMATION_FIRE = 6,
  ANIMATION_SEPARATOR_AFTER_FIRE = 7,
  ANIMATION_DIRECTION = 8,
  ANIMATION_DIRECTION_NORMALIZED = 9,
  ANIMATION_BI_DIRECTIONAL = 10,
  ANIMATION_BI_DIRECTIONAL_NORMALIZED = 11,
  ANIMATION_SEPARATOR_AFTER_BI_DIRECTIONAL = 12,
  ANIMATION_JET = 13,
  ANIMATION_JET_SIDEWAYS = 14
};

// What a batch of the mode prepares before its particles are placed.
enum class BatchPreparation {
  kNone,
  kFractalTable,  // the speed profile, from the batch's Direction
};

struct AnimationModeRow {
  AnimationMode value;
  const char* label;  // "(-" draws a separator line, which takes a value
  BatchPreparation preparation;
  MotionRule motion;  // null for a separator: nothing is placed
};

inline constexpr AnimationModeRow kAnimationModes[] = {
    {ANIMATION_EXPLOSIVE, "Explosive", BatchPreparation::kNone, MoveExplosive},
    {ANIMATION_FRACTAL_EXPLOSIVE, "Fractal Explosive",
     BatchPreparation::kFractalTable, MoveFractalExplosive},
    {ANIMATION_TWIRL, "Twirl", BatchPreparation::kNone, MoveTwirl},
    {ANIMATION_TWIRLY, "Twirly", BatchPreparation::kNone, MoveTwirly},
    {ANIMATION_VORTEX, "Vortex", BatchPreparation::kNone, MoveVortex},
    {ANIMATION_FIRE, "Fire", BatchPreparation::kNone, MoveFire},
    {ANIMATION_SEPARATOR_AFTER_FIRE, "(-", BatchPreparation::kNone, nullptr},
    {ANIMATION_DIRECTION, "Direction", BatchPreparation::kNone, MoveDirection},
    {ANIMATION_DIRECTION_NORMALIZED, "Direction Normalized",
     BatchPreparation::kNone, MoveDirectionNormalized},
    {ANIMATION_BI_DIRECTIONAL, "Bi-Directional", BatchPreparation::kNone,
     MoveBiDirectional},
    {ANIMATION_BI_DIRECTIONAL_NORMALIZED, "Bi-Directional Normalized",
     BatchPreparation::kNone, MoveBiDirectionalNormalized},
    {ANIMATION_SEPARATOR_AFTER_BI_DIRECTIONAL, "(-", BatchPreparation::kNone,
     nullptr},
    {ANIMATION_JET, "Jet", BatchPreparation::kNone, MoveJet},
    {ANIMATION_JET_SIDEWAYS, "Jet Sideways", BatchPreparation::kNone,
     MoveJetSideways},
};

inline constexpr int kAnimationModeCount =
    static_cast<int>(std::size(kAnimationModes));

namespace animation_detail {

constexpr bool ValuesArePopupPositions() {
  for (int i = 0; i < kAnimationModeCount; ++i) {
    if (kAnimationModes[i].value != i + 1) return false;
  }
  return true;
}

// The labels joined by '|', with the terminator.
constexpr std::size_t PopupTextSize() {
  std::size_t size = 0;
  for (const AnimationModeRow& row : kAnimationModes) {
    size += std::char_traits<char>::length(row.label) + 1;
  }
  return size;
}

constexpr std::array<char, PopupTextSize()> PopupText() {
  std::array<char, PopupTextSize()> text{};
  std::size_t at = 0;
  for (const AnimationModeRow& row : kAnimationModes) {
    if (at != 0) text[at++] = '|';
    for (const char* c = row.label; *c != '\0'; ++c) text[at++] = *c;
  }
  text[at] = '\0';
  return text;
}

}  // namespace animation_detail

static_assert(animation_detail::ValuesArePopupPositions(),
              "a row's value is its position in the popup, from 1");

// The Animation popup's text, e.g. "Explosive|Fractal Explosive|...".
inline constexpr std::array<char, animation_detail::PopupTextSize()>
    kAnimationPopupText = animation_detail::PopupText();

// The row of a popup value; null for a value the popup never gives.
constexpr const AnimationModeRow* FindAnimationMode(int32_t value) {
  if (value < 1 || value > kAnimationModeCount) return nullptr;
  return &kAnimationModes[value - 1];
}

}  // namespace orbulet
