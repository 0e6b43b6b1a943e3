#pragma once

#include "Platform/Security/PeerProcess/PeerProcess.h"

#include <string>

// Whether `process` lives in this process's user and pid namespaces. A process
// that holds a user namespace of its own with a pid namespace it owns may put
// any pid and uid of them into the credentials its bytes carry.
bool sharesOurNamespaces(const PeerProcess& process, std::string& error);
