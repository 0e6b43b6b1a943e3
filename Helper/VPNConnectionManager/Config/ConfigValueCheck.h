#pragma once

#include "Shared/Protocol/Xpc.pb.h"

#include <cstddef>

// The first of the server's values that cannot go into a configuration file
// line: "dns" unless it is one plain word (no white space, control character,
// quote, backslash or comment sign), "login" or "password" when it holds a line
// break or a NUL; nullptr when all can. Names the field only: its value may be secret.
const char* refusedServerField(const kavrin::Server& server);

// The first of the server's values that pppd or openvpn would cut or refuse
// ("dns" over a DNS name's 253 bytes, "login" or "password" over the 255 that
// pppd keeps of a name or secret), with its bound in `limit`; nullptr when
// all fit. Names the field only.
const char* overlongServerField(const kavrin::Server& server, std::size_t& limit);

// Whether the port can go into openvpn's "remote" line (PPTP has no use for it).
bool isPortNumber(int port);
