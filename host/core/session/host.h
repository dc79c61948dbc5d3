// The host core: everything a test or a tool needs to load an effect
// module and drive it like a host.
#pragma once

#include "host/core/session/call_context.h"
#include "host/core/session/call_log.h"
#include "host/core/session/faults.h"
#include "host/core/session/fixed_point.h"
#include "host/core/session/host_call.h"
#include "host/core/session/module_loader.h"
#include "host/core/session/owned_world.h"
#include "host/core/session/param_definitions.h"
#include "host/core/session/param_store.h"
#include "host/core/session/pixel_convert.h"
#include "host/core/session/render_settings.h"
#include "host/core/session/session.h"
#include "host/core/session/suite_ledger.h"
