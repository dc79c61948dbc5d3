// The standalone host: everything a test or a tool needs to load an effect
// module and drive it like a host.
#pragma once

#include "standalone/host/call_context.h"
#include "standalone/host/call_log.h"
#include "standalone/host/faults.h"
#include "standalone/host/fixed_point.h"
#include "standalone/host/host_call.h"
#include "standalone/host/module_loader.h"
#include "standalone/host/owned_world.h"
#include "standalone/host/param_definitions.h"
#include "standalone/host/param_store.h"
#include "standalone/host/pixel_convert.h"
#include "standalone/host/render_settings.h"
#include "standalone/host/session.h"
#include "standalone/host/suite_ledger.h"
