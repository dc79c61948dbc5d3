// "Did you mean ...?" for a misspelt name: a scene key, a parameter name, a
// command-line option or command.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace host {

// The candidate nearest to `word` when it is close enough to be a slip of
// the keyboard: at most one edit (a letter added, dropped, changed, or two
// neighbours swapped; case ignored) for names of up to five letters, and up
// to a third of the letters for longer ones. The first of equally near
// candidates wins; nullopt when none is near or `word` is itself a candidate.
std::optional<std::string> NearestName(std::string_view word,
                                       std::span<const std::string> candidates);

// " (did you mean \"NAME\"?)" for the nearest candidate, or "" when none is
// near: to put into a refusal right after the unknown name.
std::string DidYouMean(std::string_view word, std::span<const std::string> candidates);

}  // namespace host
