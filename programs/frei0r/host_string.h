// The text of a frei0r string value as hosts really hand it over. frei0r
// passes a pointer to the char*, and so do ffmpeg, MLT and GStreamer when
// it builds an instance; but GStreamer, for a string property changed while
// its pipeline plays, passes the char* itself. Taking that for a char**
// reads text as an address and crashes the host, so the two forms are told
// apart with reads the kernel checks: a bad address then fails a system
// call instead of the process.
#pragma once

namespace orbulet_frei0r {

// The text `value` stands for; null when there is none to read.
const char* HostString(const void* value);

}  // namespace orbulet_frei0r
