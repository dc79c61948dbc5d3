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

// The frame-sized buffers the host takes for each call of a render with
// these settings, from the session's pool, every page touched: the call's
// copy of the layer and, unless a region narrows it, the whole-frame output.
// Where the layer is copy-on-write (OwnedWorld::CopyOnWrite) a call maps it
// instead of copying, and the first block goes to the first frame-sized
// world the module asks for (this module's field buffer); the module's
// worlds are otherwise its choice and not foreseen. Destroying the
// worlds gives the blocks back to the pool.
std::vector<OwnedWorld> ReadyFrameBuffers(Session& session, const RenderSettings& settings);

}  // namespace host
