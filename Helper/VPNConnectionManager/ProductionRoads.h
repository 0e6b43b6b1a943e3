#pragma once

#include "Helper/VPNConnectionManager/VPNConnectionManager.h"

// The roads the helper runs with, after removing the connection files a
// helper that was killed or crashed left behind.
VPNRoads makeProductionRoads();
