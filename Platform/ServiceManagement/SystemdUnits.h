#pragma once

#include <string>

// The socket and service units that let systemd start the helper on the first
// connection to its socket; their descriptions name the helper after `product`.
std::string helperSocketUnit(const std::string& product, const std::string& label,
                             const std::string& socketPath);
std::string helperServiceUnit(const std::string& product, const std::string& label,
                              const std::string& program);
