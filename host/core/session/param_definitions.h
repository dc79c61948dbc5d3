// The parameter definitions a module registers at parameter set-up, copied so
// that they stay valid after the module's call (and its library) is gone.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/effect_api.h"

namespace host {

class ParamDefinitions {
 public:
  // Index 0 is the host's own layer parameter, "Input Layer".
  ParamDefinitions();

  ParamDefinitions(const ParamDefinitions& other);
  ParamDefinitions& operator=(const ParamDefinitions& other);
  ParamDefinitions(ParamDefinitions&&) noexcept = default;
  ParamDefinitions& operator=(ParamDefinitions&&) noexcept = default;

  // Appends a copy of `def`; a popup's choice names are copied too and
  // namesptr points at the copy. Returns the new parameter's index.
  PF_ParamIndex Append(const PF_ParamDef& def);

  A_long size() const { return static_cast<A_long>(defs_.size()); }
  bool Contains(PF_ParamIndex index) const { return index >= 0 && index < size(); }
  const PF_ParamDef& at(PF_ParamIndex index) const { return defs_.at(static_cast<std::size_t>(index)); }
  // First parameter with this exact name.
  std::optional<PF_ParamIndex> IndexOf(std::string_view name) const;

 private:
  void RepointNames();
  std::vector<PF_ParamDef> defs_;
  std::vector<std::optional<std::string>> popup_names_;  // per index
};

// The choice names of a popup definition, split at '|'.
std::vector<std::string> PopupChoices(const PF_ParamDef& def);

}  // namespace host
