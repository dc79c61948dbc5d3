// How the command reports a command line it cannot parse: CLI11's message,
// a "did you mean" for a misspelt option or command, the way to the help,
// and exit status 2 for every usage mistake (CLI11's own codes say nothing
// to a script).
#pragma once

#include <CLI/CLI.hpp>

#include <ostream>

namespace cli {

// Prints the help (status 0) for --help, otherwise the error with any
// suggestion; returns the exit status.
int ReportParseError(const CLI::App& app, const CLI::ParseError& error, std::ostream& out,
                     std::ostream& err);

}  // namespace cli
