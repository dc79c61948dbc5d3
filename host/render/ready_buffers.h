// A worker's frame buffers made ready before its first frame. A frame takes
// its frame-sized buffers from the session's pool; the first frame of each
// job would otherwise take fresh memory and fault in every page of it while
// it renders, all jobs at once. Taken and touched while the layer's table
// is built instead, and held until the worker starts rendering, each job's
// buffers are distinct blocks that the pool keeps and its first frame
// reuses.
#pragma once

#include <vector>

#include "host/core/session/owned_world.h"
#include "host/core/session/render_settings.h"
#include "host/core/session/session.h"

namespace host {

// The frame-sized blocks a frame of a render with these settings takes from
// the session's pool, every page touched: the whole-frame output at the
// render's depth and the module's field buffer, a frame-sized 8-bit world
// it asks for in every frame whatever the depth. The call's view of the
// layer is a copy-on-write mapping (OwnedWorld::CopyOnWrite) and takes no
// block. None with a region: the output's size is then the module's answer
// to the request. Only blocks a frame takes are readied, so that none sits
// in the pool unused. Destroying the worlds gives the blocks back.
std::vector<OwnedWorld> ReadyFrameBuffers(Session& session, const RenderSettings& settings);

}  // namespace host
