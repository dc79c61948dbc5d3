// Who may talk to the preview server. It listens on the loopback address
// only, but any web page the user has open can still send requests there, and
// a name that an attacker re-points at 127.0.0.1 reaches it too. So every
// request must carry the random token printed with the URL and name the
// loopback address and port in its Host header; and since a token can leak
// (a shared screen, a history file), a browser's request must also come from
// the panel's own page: its Origin and Sec-Fetch-Site headers, which pages
// cannot forge, must say so, and requests that change anything must be
// JSON, which another page cannot send without the browser asking this
// server first.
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

// Empty when a request's browser headers (empty when absent, as from a
// command-line client) show it comes from this server's own page; else why
// not. The page's own files may also be opened from outside (a typed
// address, a bookmark: Sec-Fetch-Site "none"); the API may not.
std::string ForeignRequestProblem(std::string_view origin, std::string_view fetch_site, bool api,
                                  int port);

// Whether a Content-Type is JSON ("application/json", any parameters).
bool IsJsonContentType(std::string_view content_type);

}  // namespace preview
