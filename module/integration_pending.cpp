// TEMPORARY: placeholders so the shared build links while the pieces below are
// being written. Each is deleted by whoever implements it. Must be empty (and
// removed) before release.
#include "host/samplers.h"
#include "sim/render_frame.h"

namespace orbulet {


}  // namespace orbulet
