/*
 * Turns registered parameter definitions into plain facts that can be read without touching the
 * definition's union. DescribeParams walks the definitions in index order, has each one translated
 * according to its kind, and then adds the enclosing group, which depends on the parameters before
 * it. The remaining functions answer questions about finished facts or turn a 16.16 number into a
 * short decimal.
 */
#include "host/core/session/param_view.h"

#include <cstdio>
#include <cstdlib>

#include "host/core/session/fixed_point.h"

namespace host {
namespace {

FixedNumber Number(PF_Fixed raw) { return {raw, FromFixed(raw)}; }

ParamKind KindOf(PF_ParamType type) {
  switch (type) {
    case PF_Param_LAYER: return ParamKind::kLayer;
    case PF_Param_FIX_SLIDER: return ParamKind::kSlider;
    case PF_Param_ANGLE: return ParamKind::kAngle;
    case PF_Param_CHECKBOX: return ParamKind::kCheckbox;
    case PF_Param_COLOR: return ParamKind::kColor;
    case PF_Param_POINT: return ParamKind::kPoint;
    case PF_Param_POPUP: return ParamKind::kPopup;
    case PF_Param_GROUP_START: return ParamKind::kGroupStart;
    case PF_Param_GROUP_END: return ParamKind::kGroupEnd;
    default: return ParamKind::kOther;
  }
}

// The facts that do not depend on where the parameter lies.
ParamFacts FactsOf(const PF_ParamDef& def, PF_ParamIndex index) {
  ParamFacts facts;
  facts.index = index;
  facts.name = def.name;
  facts.disk_id = def.id;
  facts.kind = KindOf(def.param_type);
  // Kept because KindOf folds unlisted types into kOther, which loses the number.
  facts.type_code = def.param_type;
  facts.param_flags = def.flags;
  facts.ui_flags = def.ui_flags;
  facts.cannot_vary = (def.flags & PF_ParamFlag_CANNOT_TIME_VARY) != 0;
  facts.supervised = (def.flags & PF_ParamFlag_SUPERVISE) != 0;
  facts.collapsed = (def.flags & PF_ParamFlag_COLLAPSE_TWIRLY) != 0;
  facts.starts_disabled = (def.ui_flags & PF_PUI_DISABLED) != 0;
  // The kind decides which member of the union `u` is read; a new kind needs a case here as well
  // as in KindOf.
  switch (facts.kind) {
    case ParamKind::kSlider: {
      const PF_FixedSliderDef& fd = def.u.fd;
      // Filled by position in SliderFacts' order, where the registered value comes near the end.
      // The FixedNumber members share one type, so a swap would still compile.
      facts.slider = {Number(fd.valid_min),  Number(fd.valid_max), Number(fd.slider_min),
                      Number(fd.slider_max), Number(fd.dephault),  fd.precision,
                      (fd.display_flags & PF_ValueDisplayFlag_PERCENT) != 0,
                      Number(fd.value),      fd.display_flags};
      break;
    }
    case ParamKind::kAngle:
      facts.angle_default = Number(def.u.ad.dephault);
      facts.angle_value = Number(def.u.ad.value);
      break;
    case ParamKind::kCheckbox:
      facts.checkbox_default = def.u.bd.dephault != 0;
      facts.checkbox_value = def.u.bd.value;
      break;
    case ParamKind::kColor:
      facts.color_default = def.u.cd.dephault;
      facts.color_value = def.u.cd.value;
      break;
    case ParamKind::kPoint:
      facts.point = {Number(def.u.td.x_dephault), Number(def.u.td.y_dephault),
                     def.u.td.restrict_bounds != 0, Number(def.u.td.x_value),
                     Number(def.u.td.y_value)};
      break;
    case ParamKind::kPopup:
      facts.popup = {PopupChoices(def), def.u.pd.num_choices, def.u.pd.dephault,
                     def.u.pd.value};
      break;
    default:
      break;
  }
  return facts;
}

}  // namespace

std::string PopupFacts::DefaultEntry() const {
  // Checked before the subtraction below, since 0 - 1 cast to size_t would be a huge index.
  if (dephault < 1 || dephault > static_cast<A_long>(entries.size())) return {};
  return entries[static_cast<std::size_t>(dephault - 1)];
}

bool ParamFacts::HasValue() const {
  return kind != ParamKind::kLayer && kind != ParamKind::kGroupStart &&
         kind != ParamKind::kGroupEnd;
}

std::vector<ParamFacts> DescribeParams(const ParamDefinitions& definitions) {
  std::vector<ParamFacts> params;
  std::vector<PF_ParamIndex> open_groups;
  for (PF_ParamIndex index = 0; index < definitions.size(); ++index) {
    ParamFacts facts = FactsOf(definitions.at(index), index);
    // An end pops before the group is read and a start pushes after it, so both get the enclosing
    // group. With starts at 2 and 4, the first end gets 2 and the second 0. A stray end must not
    // pop an empty vector.
    if (facts.kind == ParamKind::kGroupEnd && !open_groups.empty()) open_groups.pop_back();
    facts.group = open_groups.empty() ? 0 : open_groups.back();
    if (facts.kind == ParamKind::kGroupStart) open_groups.push_back(index);
    params.push_back(std::move(facts));
  }
  return params;
}

// Tries ever more significant digits until the text converts back to `raw`. For 0x2666 one digit
// gives 0.1, which is 6554 and not 9830; two give 0.15, which matches. Seventeen digits identify
// any double.
double ShortestDecimal(PF_Fixed raw) {
  for (int digits = 1; digits <= 17; ++digits) {
    char text[40];
    std::snprintf(text, sizeof text, "%.*g", digits, FromFixed(raw));
    const double value = std::strtod(text, nullptr);
    if (ToFixed(value) == raw) {
      return value;
    }
  }
  return FromFixed(raw);
}

}  // namespace host
