#pragma once

#include <string>

// The socket of the service `name` is "<directory>/<name>", where the directory
// is $KAVRIN_SOCKET_DIR when set and the build setting kHelperSocketDir
// otherwise. Helper, application, installer and tests all take it from here.
std::string xpcSocketDirectory();
std::string xpcServiceSocketPath(const std::string& serviceName);
