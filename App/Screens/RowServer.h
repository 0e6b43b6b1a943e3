#pragma once

#include "App/Data/ServerRow.h"
#include "App/Source/Models/VPN/VPNProtocol.h"
#include "Shared/Protocol/Xpc.pb.h"

#include <string>

// The server a Connect of the classic home screen or the all-in-one screen
// sends for a stored row: id 1, the row's country as country and name, its
// host and port (0 when the port is not a number an int holds), the
// protocol and the credentials.
kavrin::Server serverFromRow(const ServerRow& row, VPNProtocol protocol, const std::string& login,
                             const std::string& password);
