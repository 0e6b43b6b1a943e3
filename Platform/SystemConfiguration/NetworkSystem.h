#pragma once

#include "Platform/SystemConfiguration/SCConnectionBackend.h"

#include <memory>
#include <string>

// The system side of the network configuration: the file that holds the
// preferences and the backend that applies them and carries connections.
struct NetworkSystem {
    std::string preferencesPath;
    std::shared_ptr<SCConnectionBackend> backend;
};
