/*
 * Exercises the token maker, the Host check and the token comparison on literal inputs, with no
 * server or socket involved.
 */
#include "programs/orbulet/preview/access_guard.h"

#include <gtest/gtest.h>

#include <set>

namespace preview {
namespace {

TEST(AccessGuard, TokensAreLongRandomHex) {
  std::set<std::string> seen;
  for (int i = 0; i < 20; ++i) {
    const std::string token = MakeAccessToken();
    EXPECT_EQ(token.size(), 32u);
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos) << token;
    seen.insert(token);
  }
  // The set drops duplicates, so 20 entries mean that no two tokens were equal.
  EXPECT_EQ(seen.size(), 20u);
}

TEST(AccessGuard, HostHeaderMustNameTheLoopbackAddressAndPort) {
  struct Case {
    const char* host;
    bool allowed;
  };
  // The refused hosts are mostly near misses: a neighbouring port, no port, text after the port,
  // and 81234, which a prefix comparison with 8123 would let through.
  for (const Case& c : {Case{"127.0.0.1:8123", true}, Case{"localhost:8123", true},
                        Case{"127.0.0.1:8124", false}, Case{"127.0.0.1", false},
                        Case{"evil.example:8123", false}, Case{"127.0.0.1:8123.evil.example", false},
                        Case{"localhost:81234", false}, Case{"", false},
                        Case{"0.0.0.0:8123", false}, Case{"[::1]:8123", false}}) {
    EXPECT_EQ(HostHeaderAllowed(c.host, 8123), c.allowed) << c.host;
  }
}

TEST(AccessGuard, TokenMatchesOnlyTheWholeToken) {
  // The refused tokens cover a wrong last character, one character too few, one too many, and
  // none.
  EXPECT_TRUE(TokenMatches("abc123", "abc123"));
  EXPECT_FALSE(TokenMatches("abc124", "abc123"));
  EXPECT_FALSE(TokenMatches("abc12", "abc123"));
  EXPECT_FALSE(TokenMatches("abc1234", "abc123"));
  EXPECT_FALSE(TokenMatches("", "abc123"));
}

}  // namespace
}  // namespace preview
