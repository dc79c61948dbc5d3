// Who may talk to the preview server. It listens on the loopback address
// only, but any web page the user has open can still send requests there, and
// a name that an attacker re-points at 127.0.0.1 reaches it too. So every
// request must carry the random token printed with the URL and name the
// loopback address and port in its Host header.
#pragma once

#include <string>
#include <string_view>

namespace preview {

// 128 random bits from the system's entropy source, as 32 hex digits.
std::string MakeAccessToken();

// Whether a Host header names this server: "127.0.0.1:PORT" or
// "localhost:PORT", exactly.
bool HostHeaderAllowed(std::string_view host, int port);

// Compares in time independent of where the strings differ, so that timing
// does not reveal how much of a guess was right.
bool TokenMatches(std::string_view given, std::string_view expected);

}  // namespace preview
