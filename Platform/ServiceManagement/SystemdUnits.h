#pragma once

#include <string>

// The socket and service units that let systemd start the helper on the first
// connection to its socket.
std::string helperSocketUnit(const std::string& label, const std::string& socketPath);
std::string helperServiceUnit(const std::string& label, const std::string& program);
