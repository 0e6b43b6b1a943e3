#pragma once

#include <string>

// Where the helper listens: "<folder>/<kXPCServiceIdentifier>", the folder
// being $KAVRIN_SOCKET_DIR when set (tests, the run command) and the build
// setting kHelperSocketDir otherwise. Helper, application, installer and tests
// all take it from here.
std::string helperSocketDirectory();
std::string helperSocketPath();
