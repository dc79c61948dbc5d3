#include "programs/orbulet/usage_error.h"

#include <optional>
#include <string>
#include <vector>

#include "host/scene/nearest_name.h"
#include "programs/orbulet/exit_status.h"

namespace cli {
namespace {

// The command being parsed when the error came: the innermost subcommand
// that took arguments, or the program itself.
const CLI::App& ActiveCommand(const CLI::App& app) {
  const CLI::App* active = &app;
  while (true) {
    const std::vector<const CLI::App*> chosen = active->get_subcommands(
        [](const CLI::App* sub) { return sub->parsed(); });
    if (chosen.empty()) return *active;
    active = chosen.front();
  }
}

void AddOptionNames(const CLI::App& command, std::vector<std::string>& names) {
  for (const CLI::Option* option : command.get_options()) {
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
    for (const std::string& name : option->get_snames()) names.push_back("-" + name);
  }
}

// What an unexpected word may have meant: an option of the active command
// (or of the program, which takes them after the command too), or a command.
std::optional<std::string> Suggestion(const CLI::App& app, const std::string& word) {
  const CLI::App& active = ActiveCommand(app);
  std::vector<std::string> names;
  if (word.starts_with("-")) {
    AddOptionNames(active, names);
    if (&active != &app) AddOptionNames(app, names);
    return host::NearestName(word.substr(0, word.find('=')), names);
  }
  for (const CLI::App* sub : active.get_subcommands({})) names.push_back(sub->get_name());
  return host::NearestName(word, names);
}

// The words no option or command took, in command-line order.
std::vector<std::string> UnexpectedWords(const CLI::App& app) {
  const CLI::App& active = ActiveCommand(app);
  std::vector<std::string> words = active.remaining();
  if (&active != &app) {
    for (const std::string& word : app.remaining()) words.push_back(word);
  }
  return words;
}

}  // namespace

int ReportParseError(const CLI::App& app, const CLI::ParseError& error, std::ostream& out,
                     std::ostream& err) {
  if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
    // --help: CLI11 prints it and its status is 0.
    return app.exit(error, out, err);
  }
  // A missing required option is often a misspelt one: "--frame 3".
  const std::vector<std::string> words = UnexpectedWords(app);
  if (dynamic_cast<const CLI::ExtrasError*>(&error) == nullptr || words.empty()) {
    err << "orbulet: " << error.what() << "\n";
  }
  if (!words.empty()) {
    err << "orbulet: unexpected argument" << (words.size() == 1 ? "" : "s") << ":";
    for (const std::string& word : words) err << " " << word;
    err << "\n";
  }
  for (const std::string& word : words) {
    if (const std::optional<std::string> nearest = Suggestion(app, word)) {
      err << "  " << word << ": did you mean " << *nearest << "?\n";
    }
  }
  const CLI::App& active = ActiveCommand(app);
  err << "Run " << (&active == &app ? "orbulet" : "orbulet " + active.get_name())
      << " --help for every option.\n";
  return kExitUsage;
}

}  // namespace cli
