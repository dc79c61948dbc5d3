#include "tests/fault_sweep.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "host/core/session/world_fill.h"
#include "host/core/pixels/parallel_for.h"

namespace orbulet_tests {
namespace {

using host::CallAudit;
using host::CallFault;
using host::CountedCall;
using host::FaultKind;
using host::OwnedWorld;

// Pixels the host put in an output world before the module wrote it: not a
// colour any render makes, so an unwritten pixel shows.
constexpr PF_Pixel kPrefill{0x5A, 0x13, 0x77, 0x2C};

constexpr FaultKind kKinds[] = {FaultKind::kError, FaultKind::kErrorAfterWork,
                                FaultKind::kNullResult, FaultKind::kWithoutPixels};

// How the module may answer a call's error: carry on or not, and with which
// code it ends the command. Calls not listed must end it with their code.
enum class CarryOn {
  kNever,
  kSameResult,  // nothing the command produces depends on the call
  kAnyResult,   // the module reads a stand-in value and goes on
};

struct CallRule {
  CarryOn carry_on = CarryOn::kNever;
  // The code the command ends with instead of the call's own (0: its own).
  PF_Err reported_as = PF_Err_NONE;
};

CallRule RuleOf(const std::string& call) {
  static const std::map<std::string, CallRule> kRules = {
      // Given back either way; the host reclaims what is left.
      {"ReleaseSuite", {CarryOn::kSameResult}},
      {"checkin_param", {CarryOn::kSameResult}},
      {"checkin_layer_pixels", {CarryOn::kSameResult}},
      {"dispose_world", {CarryOn::kSameResult}},
      // A suite the module can do without (World Suite 2 for the pixel
      // format: the deep flag tells) gives the same frame; one it needs ends
      // the command with PF_Err_BAD_CALLBACK_PARAM.
      {"AcquireSuite", {CarryOn::kSameResult, PF_Err_BAD_CALLBACK_PARAM}},
      // A format left unanswered fails the render as a bad callback; one
      // written before the error is used.
      {"PF_GetPixelFormat", {CarryOn::kSameResult, PF_Err_BAD_CALLBACK_PARAM}},
      // A refused checkout reads as a cleared record, a colour the host
      // cannot give as its 8-bit value.
      {"checkout_param", {CarryOn::kAnyResult}},
      {"PF_GetFloatingPointColorFromColorDef", {CarryOn::kAnyResult}},
      // How a control looks is the host's to show; the module goes on.
      {"PF_UpdateParamUI", {CarryOn::kAnyResult}},
  };
  if (const auto found = kRules.find(call); found != kRules.end()) return found->second;
  // A composition the host cannot describe is lit without what is missing.
  if (call.rfind("AEGP_", 0) == 0) return {CarryOn::kAnyResult};
  return {};
}

struct Outcome {
  PF_Err error = PF_Err_NONE;
  host::SuiteCounts suites;
  CallAudit audit;
  // Renders: the world the module rendered into, absent when it got none.
  std::optional<OwnedWorld> output;
};

bool IsRender(const SweepTarget& target) { return target.command == SweptCommand::kRender; }

Outcome RunOnce(const SweepTarget& target, const host::FaultPlan& faults) {
  host::Session session(target.entry);
  session.SetRecording(true);
  // One thread, so that every run counts its calls in the same order.
  session.SetParallelFor(host::MakeParallelFor(1));
  if (target.prepare) target.prepare(session);
  session.SetFaults(faults);
  host::RenderSettings settings = target.settings;
  settings.output_prefill = kPrefill;

  Outcome outcome;
  const auto take = [&outcome](const host::CommandResult& result) {
    outcome.error = result.error;
    outcome.suites = result.suites;
    outcome.audit = result.audit;
  };
  switch (target.command) {
    case SweptCommand::kGlobalSetup:
      take(session.GlobalSetup(settings));
      break;
    case SweptCommand::kParamsSetup:
      take(session.ParamsSetup(settings));
      break;
    case SweptCommand::kAbout:
      take(session.About("", settings));
      break;
    case SweptCommand::kUserChangedParam:
      take(session.UserChangedParam(ParamIndexOf(session, target.changed_param), target.time,
                                    settings));
      break;
    case SweptCommand::kUpdateParamsUI:
      take(session.UpdateParamsUI(target.time, settings));
      break;
    case SweptCommand::kQueryDynamicFlags:
      take(session.QueryDynamicFlags(target.time, 0, settings));
      break;
    case SweptCommand::kRender: {
      host::FrameResult frame = session.RenderFrame(target.time, settings);
      outcome.error = frame.error;
      outcome.suites = frame.suites;
      outcome.audit = frame.audit;
      const bool handed_out = settings.path == host::RenderPath::kPlain ||
                              host::CountOf(frame.log, host::CallKind::kCheckoutOutput) != 0;
      if (handed_out && frame.output.has_pixels()) outcome.output = std::move(frame.output);
      break;
    }
  }
  return outcome;
}

bool SamePixels(const OwnedWorld& a, const OwnedWorld& b) {
  if (a.width() != b.width() || a.height() != b.height() || a.depth() != b.depth()) return false;
  const std::size_t row = static_cast<std::size_t>(a.width() * host::BytesPerPixel(a.depth()));
  for (A_long y = 0; y < a.height(); ++y) {
    if (std::memcmp(&a.Pixel8(0, y), &b.Pixel8(0, y), row) != 0) return false;
  }
  return true;
}

// Pixels still holding the prefill.
A_long UnwrittenPixels(const OwnedWorld& world) {
  const OwnedWorld prefill = [&] {
    OwnedWorld one = OwnedWorld::Make(1, 1, world.depth());
    host::FillArea(*one.world(), {0, 0, 1, 1}, kPrefill);
    return one;
  }();
  const std::size_t size = static_cast<std::size_t>(host::BytesPerPixel(world.depth()));
  A_long count = 0;
  for (A_long y = 0; y < world.height(); ++y) {
    for (A_long x = 0; x < world.width(); ++x) {
      if (std::memcmp(&world.Pixel8(x, y), &prefill.Pixel8(0, 0), size) == 0) ++count;
    }
  }
  return count;
}

A_long VisiblePixels(const OwnedWorld& world) {
  A_long count = 0;
  for (A_long y = 0; y < world.height(); ++y) {
    for (A_long x = 0; x < world.width(); ++x) {
      if (world.ReadAsFloat(x, y).alpha > 0) ++count;
    }
  }
  return count;
}

// What every run must leave behind, faulty or not.
void CheckCleanUp(const Outcome& outcome, std::vector<std::string>& problems) {
  for (const auto& [key, balance] : outcome.suites) {
    if (balance.acquired != balance.released) {
      std::ostringstream text;
      text << "suite \"" << key.first << "\" " << key.second << " acquired " << balance.acquired
           << " times, released " << balance.released;
      problems.push_back(text.str());
    }
  }
  if (outcome.audit.open_checkouts != 0) {
    problems.push_back(std::to_string(outcome.audit.open_checkouts) +
                       " parameter checkouts never checked in");
  }
  for (std::size_t i = 0; i < outcome.audit.worlds.size(); ++i) {
    const host::WorldAccount& world = outcome.audit.worlds[i];
    if (world.dispose_calls != 1 || world.disposed_by != world.made_by) {
      std::ostringstream text;
      text << "temporary world " << i << " made by World Suite " << world.made_by << " was disposed "
           << world.dispose_calls << " times (last by World Suite " << world.disposed_by << ")";
      problems.push_back(text.str());
    }
  }
  if (outcome.audit.stray_disposals != 0) {
    problems.push_back(std::to_string(outcome.audit.stray_disposals) +
                       " disposals of worlds the host never handed out");
  }
}

struct Planned {
  bool sampling = false;
  int call_number = 0;
  std::string call;
  FaultKind kind = FaultKind::kError;
  PF_Err code = kInjectedError;
};

std::string Describe(const SweepTarget& target, const Planned& plan) {
  std::ostringstream text;
  text << target.name << ": " << (plan.sampling ? "sampling call " : "host call ")
       << plan.call_number << " (" << plan.call << ") failing by " << NameOf(plan.kind);
  if (plan.kind == FaultKind::kError || plan.kind == FaultKind::kErrorAfterWork) {
    text << " " << plan.code;
  }
  return text.str();
}

void CheckFaultyRun(const SweepTarget& target, const Planned& plan, const Outcome& reference,
                    const Outcome& outcome, std::vector<std::string>& problems) {
  CheckCleanUp(outcome, problems);
  const std::vector<CountedCall>& calls = outcome.audit.host_calls;
  const bool reached =
      plan.sampling
          ? outcome.audit.sampling_calls >= plan.call_number
          : static_cast<int>(calls.size()) >= plan.call_number &&
                calls[static_cast<std::size_t>(plan.call_number - 1)].name == plan.call;
  if (!reached) {
    problems.push_back("the run never reached the planned call");
    return;
  }

  const CallRule rule = plan.sampling ? CallRule{} : RuleOf(plan.call);
  const bool error_kind = plan.kind == FaultKind::kError || plan.kind == FaultKind::kErrorAfterWork;
  if (plan.call == "progress") {
    // A cancel or any other answer of progress ends the command with it.
    if (outcome.error != plan.code) {
      problems.push_back("the progress answer " + std::to_string(plan.code) + " became " +
                         std::to_string(outcome.error));
    }
  } else if (error_kind && outcome.error == PF_Err_NONE && rule.carry_on == CarryOn::kNever) {
    problems.push_back("the failure was reported as success");
  } else if (error_kind && outcome.error != PF_Err_NONE && outcome.error != plan.code &&
             outcome.error != rule.reported_as) {
    problems.push_back("the failure " + std::to_string(plan.code) + " was reported as " +
                       std::to_string(outcome.error));
  }

  if (!IsRender(target) || outcome.error != PF_Err_NONE || !outcome.output) return;
  // A render that succeeds leaves a whole frame; one handed a null or empty
  // world in place of its input or output may leave the output untouched.
  const OwnedWorld& output = *outcome.output;
  const A_long unwritten = UnwrittenPixels(output);
  const bool no_world = plan.kind == FaultKind::kNullResult || plan.kind == FaultKind::kWithoutPixels;
  if (unwritten != 0 && !(no_world && unwritten == output.width() * output.height())) {
    problems.push_back("success with " + std::to_string(unwritten) + " of " +
                       std::to_string(output.width() * output.height()) +
                       " output pixels unwritten");
  } else if (error_kind && rule.carry_on == CarryOn::kSameResult && reference.output &&
             !SamePixels(output, *reference.output)) {
    problems.push_back("success with a frame unlike the fault-free one");
  }
}

// A host that hands out float worlds offers World Suite 2, the only way to
// tell them from 8-bit ones.
bool NoHostWouldFail(const SweepTarget& target, const CountedCall& call) {
  return IsRender(target) && target.settings.depth == host::Depth::kFloat &&
         std::string(call.name) == "AcquireSuite" && call.subject == kPFWorldSuite &&
         call.version == kPFWorldSuiteVersion2;
}

std::vector<int> SpreadOver(int count, int wanted) {
  std::vector<int> picks;
  if (count <= 0 || wanted <= 0) return picks;
  if (wanted == 1) return {1};
  for (int i = 0; i < wanted; ++i) {
    picks.push_back(1 + static_cast<int>((static_cast<long long>(count - 1) * i) / (wanted - 1)));
  }
  picks.erase(std::unique(picks.begin(), picks.end()), picks.end());
  return picks;
}

}  // namespace

PF_ParamIndex ParamIndexOf(const host::Session& session, const std::string& name) {
  const host::ParamDefinitions& definitions = session.params().definitions();
  for (PF_ParamIndex index = 0; index < definitions.size(); ++index) {
    if (name == definitions.at(index).name) return index;
  }
  throw std::invalid_argument("no parameter " + name);
}

const char* NameOf(SweptCommand command) {
  switch (command) {
    case SweptCommand::kGlobalSetup: return "global set-up";
    case SweptCommand::kParamsSetup: return "parameter set-up";
    case SweptCommand::kAbout: return "about";
    case SweptCommand::kRender: return "render";
    case SweptCommand::kUserChangedParam: return "user changed param";
    case SweptCommand::kUpdateParamsUI: return "update params UI";
    case SweptCommand::kQueryDynamicFlags: return "query dynamic flags";
  }
  return "unknown";
}

SweepReport Sweep(const SweepTarget& target, const SweepLimits& limits) {
  SweepReport report;
  const Outcome reference = RunOnce(target, {});
  {
    std::vector<std::string> problems;
    CheckCleanUp(reference, problems);
    if (reference.error != PF_Err_NONE) {
      problems.push_back("the recorded run failed with " + std::to_string(reference.error));
    }
    if (IsRender(target) && reference.output && UnwrittenPixels(*reference.output) != 0) {
      problems.push_back("the recorded run left output pixels unwritten");
    }
    for (const std::string& problem : problems) {
      report.failures.push_back(target.name + ": recorded run: " + problem);
    }
  }
  if (reference.output) report.visible_pixels = VisiblePixels(*reference.output);
  const std::vector<CountedCall>& host_calls = reference.audit.host_calls;
  report.host_calls = static_cast<int>(host_calls.size());
  report.sampling_calls = reference.audit.sampling_calls;

  const auto run = [&](const Planned& plan) {
    host::FaultPlan faults;
    (plan.sampling ? faults.sampling_call : faults.host_call) =
        CallFault{plan.call_number, plan.kind, plan.code};
    const Outcome outcome = RunOnce(target, faults);
    ++report.runs;
    std::vector<std::string> problems;
    CheckFaultyRun(target, plan, reference, outcome, problems);
    for (const std::string& problem : problems) {
      report.failures.push_back(Describe(target, plan) + ": " + problem);
    }
  };

  const int swept = limits.max_host_calls > 0
                        ? std::min(limits.max_host_calls, report.host_calls)
                        : report.host_calls;
  for (int k = 1; k <= swept; ++k) {
    const CountedCall& call = host_calls[static_cast<std::size_t>(k - 1)];
    if (NoHostWouldFail(target, call)) continue;
    for (const FaultKind kind : kKinds) {
      if ((call.ways & host::WaysOf(kind)) == 0) continue;
      if (std::string(call.name) == "progress") {
        for (const PF_Err code : {PF_Err(PF_Interrupt_CANCEL), kInjectedError}) {
          run({false, k, call.name, kind, code});
        }
      } else {
        run({false, k, call.name, kind, kInjectedError});
      }
    }
  }
  for (const int k : SpreadOver(report.sampling_calls, limits.sampling_calls)) {
    for (const FaultKind kind : {FaultKind::kError, FaultKind::kErrorAfterWork}) {
      run({true, k, "sample", kind, kInjectedError});
    }
  }
  return report;
}

}  // namespace orbulet_tests
