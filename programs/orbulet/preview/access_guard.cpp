#include "programs/orbulet/preview/access_guard.h"

#include <array>
#include <random>

namespace preview {

std::string MakeAccessToken() {
  std::random_device entropy;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  for (int word = 0; word < 4; ++word) {
    const std::uint32_t bits = entropy();
    for (int shift = 28; shift >= 0; shift -= 4) {
      token.push_back(kHex[(bits >> shift) & 0xFu]);
    }
  }
  return token;
}

bool HostHeaderAllowed(std::string_view host, int port) {
  const std::string suffix = ":" + std::to_string(port);
  for (const std::string_view name : {std::string_view("127.0.0.1"), std::string_view("localhost")}) {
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
    difference |= static_cast<unsigned char>(given[i] ^ expected[i]);
  }
  return difference == 0;
}

}  // namespace preview
