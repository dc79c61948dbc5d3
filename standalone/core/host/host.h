// The standalone host: everything a test or a tool needs to load an effect
// module and drive it like a host.
#pragma once

#include "standalone/core/host/call_context.h"
#include "standalone/core/host/call_log.h"
#include "standalone/core/host/faults.h"
#include "standalone/core/host/fixed_point.h"
#include "standalone/core/host/host_call.h"
#include "standalone/core/host/module_loader.h"
#include "standalone/core/host/owned_world.h"
#include "standalone/core/host/param_definitions.h"
#include "standalone/core/host/param_store.h"
#include "standalone/core/host/pixel_convert.h"
#include "standalone/core/host/render_settings.h"
#include "standalone/core/host/session.h"
#include "standalone/core/host/suite_ledger.h"
