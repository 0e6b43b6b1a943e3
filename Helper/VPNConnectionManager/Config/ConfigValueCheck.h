#pragma once

#include "Shared/Protocol/Xpc.pb.h"

// The first of the server's values that cannot go into a configuration file
// line: "dns" unless it is one plain word (no white space, control character,
// quote, backslash or comment sign), "login" or "password" when it holds a line
// break or a NUL; nullptr when all can. Names the field only: its value may be secret.
const char* refusedServerField(const kavrin::Server& server);
