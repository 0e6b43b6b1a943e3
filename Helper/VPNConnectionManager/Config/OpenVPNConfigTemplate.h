#pragma once

#include <string>
#include <string_view>

// The text of "cfg" for one server: the client template with the build's
// certification authority and static TLS key inline, so the file is complete
// in itself. `transportWord` is "tcp", "udp" or empty.
std::string openVPNConfigText(const std::string& host, int port, const std::string& transportWord);

// The lines from `beginLine` to `endLine` (both kept), each without trailing
// white space or carriage return, empty lines dropped, each ended by a line
// feed: how a PEM block of a build-setting file goes into the template. Empty
// when either marker is missing.
std::string pemBlock(std::string_view text, std::string_view beginLine, std::string_view endLine);
