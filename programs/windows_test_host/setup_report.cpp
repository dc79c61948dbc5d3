#include "programs/windows_test_host/setup_report.h"

#include <cstdio>
#include <sstream>

namespace test_host {
namespace {

std::string Hex(A_long value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
  return text;
}

std::string ColorText(const PF_Pixel& c) {
  return std::to_string(c.alpha) + "," + std::to_string(c.red) + "," + std::to_string(c.green) +
         "," + std::to_string(c.blue);
}

// The fields of a definition's kind; raw 16.16 values, so that any change
// in the least bit shows.
std::string KindFields(const PF_ParamDef& def) {
  std::ostringstream out;
  const PF_ParamDefUnion& u = def.u;
  switch (def.param_type) {
    case PF_Param_FIX_SLIDER:
      out << "fixed value=" << u.fd.value << " valid=" << u.fd.valid_min << ".." << u.fd.valid_max
          << " slider=" << u.fd.slider_min << ".." << u.fd.slider_max << " default=" << u.fd.dephault
          << " precision=" << u.fd.precision << " display=" << u.fd.display_flags;
      break;
    case PF_Param_ANGLE:
      out << "angle value=" << u.ad.value << " default=" << u.ad.dephault;
      break;
    case PF_Param_CHECKBOX:
      out << "checkbox value=" << u.bd.value << " default=" << u.bd.dephault;
      break;
    case PF_Param_COLOR:
      out << "colour value=" << ColorText(u.cd.value) << " default=" << ColorText(u.cd.dephault);
      break;
    case PF_Param_POINT:
      out << "point value=" << u.td.x_value << "," << u.td.y_value << " default=" << u.td.x_dephault
          << "," << u.td.y_dephault << " restrict=" << int{u.td.restrict_bounds};
      break;
    case PF_Param_POPUP:
      out << "popup value=" << u.pd.value << " choices=" << u.pd.num_choices
          << " default=" << u.pd.dephault << " names=" << (u.pd.namesptr ? u.pd.namesptr : "(none)");
      break;
    default:
      out << "kind " << def.param_type;
      break;
  }
  return out.str();
}

}  // namespace

std::string GlobalSetupReport(const host::CommandResult& global) {
  return "error " + std::to_string(global.error) + "\nmy_version " +
         Hex(static_cast<A_long>(global.out_data.my_version)) + "\nout_flags " +
         Hex(global.out_data.out_flags) + "\nout_flags2 " + Hex(global.out_data.out_flags2) + "\n";
}

std::string ParamsSetupReport(const host::CommandResult& setup,
                              const host::ParamDefinitions& definitions) {
  std::ostringstream out;
  out << "error " << setup.error << "\nnum_params " << setup.out_data.num_params << "\n";
  for (PF_ParamIndex index = 0; index < definitions.size(); ++index) {
    const PF_ParamDef& def = definitions.at(index);
    out << index << " id=" << def.id << " name=\"" << def.name << "\" flags=" << Hex(def.flags)
        << " ui_flags=" << Hex(def.ui_flags) << " " << KindFields(def) << "\n";
  }
  return out.str();
}

std::string AboutReport(const host::CommandResult& about) {
  std::string message;
  for (const char* c = about.out_data.return_msg; *c != '\0'; ++c) {
    if (*c == '\r') {
      message += "\\r";
    } else {
      message += *c;
    }
  }
  return "error " + std::to_string(about.error) + "\nmessage " + message + "\n";
}

}  // namespace test_host
