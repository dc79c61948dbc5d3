// A command started with standard input, output or error closed (`>&-`, a
// daemon's launcher) would hand those numbers to the first files it opens,
// and its progress lines and messages would then be written into a frame or
// a video. Each closed one is opened on /dev/null before anything else.
#pragma once

namespace cli {

void OpenClosedStandardStreams();

}  // namespace cli
