/*
 * Finds the candidate with the fewest edits from a mistyped name and words it as a suggestion.
 * NearestName sets a limit from the length of the typed word and compares every candidate through
 * EditDistance until an exact match ends the search.
 */
#include "host/scene/nearest_name.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace host {
namespace {

// tolower is undefined for negative values, which a plain char can hold for non-ASCII bytes; hence
// the cast.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Edits between a and b, counting a swap of two neighbours as one (the
// optimal string alignment distance).
std::size_t EditDistance(std::string_view a, std::string_view b) {
  const std::size_t columns = b.size() + 1;
  // at(i, j) is the distance between the first i letters of a and the first j of b, stored row by
  // row. Row 0 and column 0 are pure additions or removals.
  std::vector<std::size_t> d((a.size() + 1) * columns);
  const auto at = [&](std::size_t i, std::size_t j) -> std::size_t& { return d[i * columns + j]; };
  for (std::size_t i = 0; i <= a.size(); ++i) at(i, 0) = i;
  for (std::size_t j = 0; j <= b.size(); ++j) at(0, j) = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const bool same = Lower(a[i - 1]) == Lower(b[j - 1]);
      // The cheapest of dropping a letter, adding one, or changing one, which is free when the
      // letters match.
      at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + (same ? 0 : 1)});
      if (i > 1 && j > 1 && Lower(a[i - 1]) == Lower(b[j - 2]) &&
          Lower(a[i - 2]) == Lower(b[j - 1])) {
        // For "chekc" and "check" the last two letters cost one swap instead of two changes.
        at(i, j) = std::min(at(i, j), at(i - 2, j - 2) + 1);
      }
    }
  }
  return at(a.size(), b.size());
}

}  // namespace

std::optional<std::string> NearestName(std::string_view word,
                                       std::span<const std::string> candidates) {
  // "Radius" has 6 letters and so may be 2 edits away, enough to reach "Radius X".
  const std::size_t allowed = word.size() <= 5 ? 1 : word.size() / 3;
  std::optional<std::string> nearest;
  // Starting one above the limit lets the strict comparison enforce both the limit and the rule
  // that the first of equals wins.
  std::size_t best = allowed + 1;
  for (const std::string& candidate : candidates) {
    // Compared with case, so "ABOUT" does not stop here and gets "about" at distance 0.
    if (candidate == word) return std::nullopt;
    const std::size_t distance = EditDistance(word, candidate);
    if (distance < best) {
      best = distance;
      nearest = candidate;
    }
  }
  return nearest;
}

std::string DidYouMean(std::string_view word, std::span<const std::string> candidates) {
  const std::optional<std::string> nearest = NearestName(word, candidates);
  return nearest ? " (did you mean \"" + *nearest + "\"?)" : "";
}

}  // namespace host
