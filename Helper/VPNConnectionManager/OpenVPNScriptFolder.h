#pragma once

#include <string>

// Installs the up, down and DNS scripts the helper was built with into
// `folder` (made 0755 when missing), each 0755, replacing what is there: the
// scripts openvpn runs come from here, never from a folder a client named.
// False, after a log line, when any could not be written.
bool installOpenVPNScripts(const std::string& folder);
