/*
 * Keeps parameter definitions as copies of its own, with the popups' choice text in a second list
 * that runs parallel to them. Copying and appending can leave namesptr aimed at strings that have
 * moved or belong to another object, so both end by pointing it at this object's strings again. A
 * separate function cuts such text into single choices.
 */
#include "host/core/session/param_definitions.h"

#include <cstring>

namespace host {
namespace {

constexpr const char* kInputLayerName = "Input Layer";

}  // namespace

ParamDefinitions::ParamDefinitions() {
  PF_ParamDef layer{};
  layer.param_type = PF_Param_LAYER;
  std::strncpy(layer.name, kInputLayerName, PF_MAX_EFFECT_PARAM_NAME_LEN);
  defs_.push_back(layer);
  // Holds the place of index 0, so that both lists stay the same length.
  popup_names_.emplace_back();
}

ParamDefinitions::ParamDefinitions(const ParamDefinitions& other)
    : defs_(other.defs_), popup_names_(other.popup_names_) {
  RepointNames();
}

ParamDefinitions& ParamDefinitions::operator=(const ParamDefinitions& other) {
  if (this != &other) {
    defs_ = other.defs_;
    popup_names_ = other.popup_names_;
    RepointNames();
  }
  return *this;
}

PF_ParamIndex ParamDefinitions::Append(const PF_ParamDef& def) {
  defs_.push_back(def);
  PF_ParamDef& copy = defs_.back();
  copy.name[PF_MAX_EFFECT_PARAM_NAME_LEN] = '\0';
  if (copy.param_type == PF_Param_POPUP && copy.u.pd.namesptr != nullptr) {
    popup_names_.emplace_back(copy.u.pd.namesptr);
  } else {
    popup_names_.emplace_back();
  }
  // Growing the list may move its strings, and a short string can keep its characters inside
  // itself, so every popup's pointer is set anew, not just the last.
  RepointNames();
  return size() - 1;
}

std::optional<PF_ParamIndex> ParamDefinitions::IndexOf(std::string_view name) const {
  for (A_long i = 0; i < size(); ++i) {
    if (name == defs_[static_cast<std::size_t>(i)].name) return i;
  }
  return std::nullopt;
}

void ParamDefinitions::RepointNames() {
  for (std::size_t i = 0; i < defs_.size(); ++i) {
    if (popup_names_[i]) defs_[i].u.pd.namesptr = popup_names_[i]->c_str();
  }
}

std::vector<std::string> PopupChoices(const PF_ParamDef& def) {
  std::vector<std::string> choices;
  if (def.param_type != PF_Param_POPUP || def.u.pd.namesptr == nullptr) return choices;
  std::string_view names = def.u.pd.namesptr;
  for (;;) {
    // Empty pieces count: "A||B" gives "A", "" and "B", and an empty text gives one empty choice.
    const std::size_t bar = names.find('|');
    choices.emplace_back(names.substr(0, bar));
    if (bar == std::string_view::npos) break;
    names.remove_prefix(bar + 1);
  }
  return choices;
}

}  // namespace host
