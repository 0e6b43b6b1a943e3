#pragma once

#include "Helper/Utils/PinnedProgram.h"
#include "Helper/VPNConnectionManager/VPNConnectionManager.h"

// The roads the helper runs with, running the programs of `pins`, after
// removing the connection files a helper that was killed or crashed left
// behind and installing the scripts openvpn runs into the working folder.
VPNRoads makeProductionRoads(const ProgramPins& pins);
