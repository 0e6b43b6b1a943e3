#pragma once

#include "Shared/Protocol/Xpc.pb.h"

// The first of the server's values that NetworkManager's L2TP plug-in and
// pppd under it would refuse or cut: "dns" unless it is a host name or IPv4
// address of letters, digits, '-' and '.' (what the plug-in takes as gateway),
// at most 253 characters; "login" or "password" when longer than pppd's 255
// bytes; nullptr when all fit. Names the field only: its value may be secret.
const char* refusedL2TPField(const kavrin::Server& server);
