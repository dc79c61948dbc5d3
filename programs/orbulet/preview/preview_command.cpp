/*
 * Puts the feed, session and server on the stack, then serves on the calling thread until
 * listening ends.
 */
#include "programs/orbulet/preview/preview_command.h"

#include "programs/orbulet/preview/access_guard.h"
#include "programs/orbulet/preview/event_feed.h"
#include "programs/orbulet/preview/preview_server.h"
#include "programs/orbulet/preview/preview_session.h"

namespace preview {

int RunPreview(const std::string& module_path, const PreviewOptions& options, std::ostream& out) {
  // Declared first, so destroyed last: the server's destructor still closes it.
  EventFeed feed;
  PreviewSession session(module_path, options.scene, options.out_dir, feed);
  session.SetParallelFor(options.make_runner(0));
  PreviewServer server(session, feed, MakeAccessToken());
  // Must come before Url(), which would otherwise give port 0.
  server.Bind();
  out << "Effect controls for " << options.scene << " at\n  " << server.Url()
      << "\n(loopback only; the address carries this run's access token). Ctrl-C stops."
      << std::endl;
  server.Run();
  return 0;
}

}  // namespace preview
