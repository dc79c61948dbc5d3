// What the set-up commands answer, as text that two builds of the module can
// be compared by: the Windows test host writes it, the Linux tests make the
// same text from the Linux module and compare the two.
#pragma once

#include <string>

#include "host/core/session/param_definitions.h"
#include "host/core/session/session.h"

namespace test_host {

// Error, my_version, out_flags and out_flags2 of global set-up.
std::string GlobalSetupReport(const host::CommandResult& global);

// Error and num_params of parameter set-up, then one line per definition:
// disk id, kind, name, flags and every value field of its kind (popup
// entries by name).
std::string ParamsSetupReport(const host::CommandResult& setup,
                              const host::ParamDefinitions& definitions);

// Error and the About message (each carriage return shown as "\r").
std::string AboutReport(const host::CommandResult& about);

}  // namespace test_host
