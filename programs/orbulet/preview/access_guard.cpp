/*
 * Makes the token a client must present and judges single parts of a request: host, token, browser
 * headers and content type. The functions share no state and only report; turning a request away
 * is left to the caller. ForeignRequestProblem answers with a reason, where empty text means no
 * objection, while the other checks answer true for acceptable.
 */
#include "programs/orbulet/preview/access_guard.h"

#include <algorithm>
#include <cctype>
#include <random>

namespace preview {

std::string MakeAccessToken() {
  std::random_device entropy;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  for (int word = 0; word < 4; ++word) {
    const std::uint32_t bits = entropy();
    // Takes the highest four bits first, so 0x1A2B3C4D gives "1a2b3c4d"; four words make 32
    // digits.
    for (int shift = 28; shift >= 0; shift -= 4) {
      token.push_back(kHex[(bits >> shift) & 0xFu]);
    }
  }
  return token;
}

bool HostHeaderAllowed(std::string_view host, int port) {
  const std::string suffix = ":" + std::to_string(port);
  for (const std::string_view name : {std::string_view("127.0.0.1"), std::string_view("localhost")}) {
    // The size test must come first: it keeps the second substr from throwing on a short host.
    if (host.size() == name.size() + suffix.size() && host.substr(0, name.size()) == name &&
        host.substr(name.size()) == suffix) {
      return true;
    }
  }
  return false;
}

bool TokenMatches(std::string_view given, std::string_view expected) {
  if (given.size() != expected.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < given.size(); ++i) {
    // Gathers differing bits instead of returning at the first mismatch, which keeps the loop's
    // length independent of the content.
    difference |= static_cast<unsigned char>(given[i] ^ expected[i]);
  }
  return difference == 0;
}

std::string ForeignRequestProblem(std::string_view origin, std::string_view fetch_site, bool api,
                                  int port) {
  if (!origin.empty()) {
    const std::string port_text = ":" + std::to_string(port);
    if (origin != "http://127.0.0.1" + port_text && origin != "http://localhost" + port_text) {
      return "a page of another origin (" + std::string(origin.substr(0, 80)) +
             ") may not use this panel";
    }
  }
  // "none" passes only when api is false; "cross-site" and "same-site" fail either way.
  if (!fetch_site.empty() && fetch_site != "same-origin" && (api || fetch_site != "none")) {
    return "a " + std::string(fetch_site.substr(0, 20)) + " request may not use this panel";
  }
  return {};
}

bool IsJsonContentType(std::string_view content_type) {
  const std::string_view media = content_type.substr(0, content_type.find(';'));
  constexpr std::string_view kJson = "application/json";
  std::string_view trimmed = media;
  while (!trimmed.empty() && trimmed.back() == ' ') trimmed.remove_suffix(1);
  // Lowering one side is enough because kJson is already lower case.
  return std::equal(trimmed.begin(), trimmed.end(), kJson.begin(), kJson.end(),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

}  // namespace preview
