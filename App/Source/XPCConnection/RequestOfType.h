#pragma once

#include "Shared/Protocol/Xpc.pb.h"

// A request to the helper that carries nothing but its type; a Connect gets
// its server set by the caller.
kavrin::XPCRequest requestOfType(kavrin::Type type);
